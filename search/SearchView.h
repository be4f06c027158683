#pragma once

#include <QString>

#include "core/Pointer.h"

// The window as the song search sees it: its screens, in the game's terms. The main window
// implements it.
class SearchView {
public:
    virtual void setMousePointer(Pointer pointer) = 0;
    // indexFile: the index's absolute path, named as the file to delete for a new search.
    virtual void showSearchingScreen(const QString& indexFile) = 0;
    virtual void enableCmdRechts() = 0;
    virtual void showSearchDoneScreen() = 0;
    virtual void showNoFilesScreen() = 0;
    // The listing could not create the index at indexPath (NotCreated: the game's folder is the
    // problem, another music folder cannot help) or stopped writing it (Cut: what it had written
    // has been removed, so no round is played from a list known to be cut), for the system's
    // reason.
    enum class ListLoss { NotCreated, Cut };
    virtual void showListNotCreatedScreen(const QString& indexPath, const QString& reason,
                                          ListLoss loss) = 0;
    // Another listing is writing the index at indexPath: this search leaves it to that one, and
    // the game plays from it.
    virtual void showListBusyScreen(const QString& indexPath) = 0;

protected:
    ~SearchView() = default;
};

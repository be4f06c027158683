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
    // The listing could not create or write the index at indexPath, for the system's reason.
    virtual void showListNotCreatedScreen(const QString& indexPath, const QString& reason) = 0;

protected:
    ~SearchView() = default;
};

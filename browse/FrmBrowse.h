#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "browse/DriveProvider.h"

class QComboBox;
class QLabel;
class QPushButton;
class FolderList;
class MessageBoxes;

// The folder chooser: a drive list above a folder list, OK and Abbrechen. Shown modally over
// the main window with exec() and destroyed after, so every showing starts at the drives'
// start folder (where the player started the game; the music folder when the menu did). OK hands
// the open folder to the song search; Abbrechen (or Escape) says so to its owner (main.cpp has
// the main window write the search-cancelled screen); the close box only closes.
class FrmBrowse final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmBrowse)

public:
    // owner: the window the chooser is shown over. suchMP3s runs on OK with the chosen folder,
    // cancelled on Abbrechen.
    FrmBrowse(QWidget& owner, DriveProvider& drives, MessageBoxes& boxes,
              std::function<void(const std::string&)> suchMP3s, std::function<void()> cancelled);
    ~FrmBrowse() override;

    // The chosen folder with its trailing separator, set by OK.
    const std::string& verz() const { return m_verz; }

protected:
    // Escape clicks Abbrechen.
    void reject() override;
    // The close box unloads the dialog and runs none of its handlers.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void openAtCurrentFolder();
    int driveIndexOf(const std::string& folder) const;

    void drivelistChange();
    void cmdOkClick();
    void cmdCancelClick();

    DriveProvider& m_drives;
    MessageBoxes& m_boxes;
    std::function<void(const std::string&)> m_suchMP3s;
    std::function<void()> m_cancelled;
    std::vector<DriveProvider::Drive> m_driveList;
    std::string m_verz;

    QLabel* m_lblDrives = nullptr;
    QComboBox* m_drivelist = nullptr;
    QLabel* m_lblFolders = nullptr;
    FolderList* m_Dirlist = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdOk = nullptr;
};

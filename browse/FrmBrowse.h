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
class FrmMain;
class MessageBoxes;

// The folder chooser: a drive list above a folder list, OK and Abbrechen. Shown modally over
// the main window with exec() and destroyed after, so every showing starts at the drives'
// start folder (where the player started the game; the music folder when the menu did). OK hands
// the open folder to the song search; Abbrechen (or Escape) writes the search-cancelled screen; the
// close box only closes.
class FrmBrowse final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmBrowse)

public:
    FrmBrowse(FrmMain& owner, DriveProvider& drives, MessageBoxes& boxes,
              std::function<void(const std::string&)> suchMP3s);
    ~FrmBrowse() override;

    QComboBox* drivelist() const { return m_drivelist; }
    FolderList* Dirlist() const { return m_Dirlist; }
    QPushButton* cmdCancel() const { return m_cmdCancel; }
    QPushButton* cmdOk() const { return m_cmdOk; }
    QLabel* lblFolders() const { return m_lblFolders; }
    QLabel* lblDrives() const { return m_lblDrives; }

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

    FrmMain& m_owner;
    DriveProvider& m_drives;
    MessageBoxes& m_boxes;
    std::function<void(const std::string&)> m_suchMP3s;
    std::vector<DriveProvider::Drive> m_driveList;
    std::string m_verz;

    QLabel* m_lblDrives = nullptr;
    QComboBox* m_drivelist = nullptr;
    QLabel* m_lblFolders = nullptr;
    FolderList* m_Dirlist = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdOk = nullptr;
};

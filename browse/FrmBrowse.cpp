/*
 * Lays out a modal dialog in which the drive list steers the folder list: picking a drive sends
 * the folder list to that drive's root, and OK takes whatever folder that list has open. The
 * drives are read once into m_driveList, and the combo box rows share its indexes. OK and
 * Abbrechen each run their callback before done() ends the dialog; Escape goes through Abbrechen,
 * while the close box calls done() directly.
 */
#include "FrmBrowse.h"

#include <exception>
#include <filesystem>
#include <utility>

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "browse/FolderList.h"
#include "widgets/CentredPlacement.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Twips.h"
#include "widgets/WindowManagerHints.h"

namespace {

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// Is folder the drive's root or somewhere below it?
bool isOnDrive(const std::string& folder, const std::string& root) {
    if (!folder.starts_with(root)) {
        return false;
    }
    // A shared prefix is not enough: "/media/stick2" starts with "/media/stick", but the next
    // character is '2', not a separator. A root such as "/" already ends in one. The size test
    // comes first, so the index stays inside folder.
    return folder.size() == root.size() || root.ends_with(kSeparator) ||
           folder[root.size()] == kSeparator;
}

void place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace

// Both callbacks must hold a function, since calling an empty std::function throws. m_drives and
// m_boxes are references and must outlive the dialog.
FrmBrowse::FrmBrowse(QWidget& owner, DriveProvider& drives, MessageBoxes& boxes,
                     std::function<void(const std::string&)> suchMP3s,
                     std::function<void()> cancelled)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_drives(drives),
      m_boxes(boxes),
      m_suchMP3s(std::move(suchMP3s)),
      m_cancelled(std::move(cancelled)),
      m_driveList(drives.drives()) {
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("Bitte einen Ordner wählen ..."));
    setWindowIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(twips(5430), twips(5520));
    buildControls();
    openAtCurrentFolder();
    CentredPlacement::install(*this);
    WindowManagerHints::installOffTaskbar(*this);
    WindowManagerHints::installFixedSize(*this);

    // Connected only now because the first addItem already changes the current index, at a time
    // when m_Dirlist is still null, and drivelistChange would use it.
    connect(m_drivelist, &QComboBox::currentIndexChanged, this, &FrmBrowse::drivelistChange);
    connect(m_cmdOk, &QPushButton::clicked, this, &FrmBrowse::cmdOkClick);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FrmBrowse::cmdCancelClick);
}

FrmBrowse::~FrmBrowse() = default;

void FrmBrowse::buildControls() {
    // Created in tab order: drivelist, Dirlist, cmdCancel, cmdOk; the labels take no focus.
    m_drivelist = new QComboBox(this);
    m_drivelist->setObjectName(QStringLiteral("drivelist"));
    place(m_drivelist, 120, 360, 5175, 315);
    for (const DriveProvider::Drive& drive : m_driveList) {
        const QString root = FolderList::displayName(drive.root);
        // The two-argument arg() fills both places in one pass, so a label that itself contains
        // "%2" is shown unchanged.
        m_drivelist->addItem(
            drive.label.isEmpty() ? root : QStringLiteral("%1 (%2)").arg(drive.label, root));
    }

    m_Dirlist = new FolderList(m_drives, this);
    m_Dirlist->setObjectName(QStringLiteral("Dirlist"));
    place(m_Dirlist, 120, 1080, 5175, 3915);

    m_cmdCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(m_cmdCancel, 2760, 5040, 1215, 375);

    m_cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setDefault(true);
    place(m_cmdOk, 4080, 5040, 1215, 375);

    m_lblFolders = new QLabel(QStringLiteral("Ausgewählter Ordner:"), this);
    m_lblFolders->setObjectName(QStringLiteral("lblFolders"));
    m_lblFolders->setTextFormat(Qt::PlainText);
    place(m_lblFolders, 120, 840, 2895, 255);

    m_lblDrives = new QLabel(QStringLiteral("Laufwerke:"), this);
    m_lblDrives->setObjectName(QStringLiteral("lblDrives"));
    m_lblDrives->setTextFormat(Qt::PlainText);
    place(m_lblDrives, 120, 120, 5055, 255);

    // For screen readers: each list is named by the label above it; the buttons by their captions.
    m_lblDrives->setBuddy(m_drivelist);
    m_drivelist->setAccessibleName(QStringLiteral("Laufwerke"));
    m_drivelist->setAccessibleDescription(
        QStringLiteral("Das Laufwerk, auf dem der Ordner liegt."));
    m_lblFolders->setBuddy(m_Dirlist);
    m_Dirlist->setAccessibleName(QStringLiteral("Ausgewählter Ordner"));
    m_Dirlist->setAccessibleDescription(
        QStringLiteral("Enter oder ein Doppelklick öffnet den markierten Ordner."));
    m_cmdOk->setAccessibleDescription(
        QStringLiteral("Sucht im geöffneten Ordner und allen Unterordnern nach MP3-Dateien."));
    m_cmdCancel->setAccessibleDescription(QStringLiteral("Bricht die Ordnerwahl ab."));

    setTabOrder(m_drivelist, m_Dirlist);
    setTabOrder(m_Dirlist, m_cmdCancel);
    setTabOrder(m_cmdCancel, m_cmdOk);
    m_drivelist->setFocus();
}

// Uses openFolder, not setPath, so a start folder that cannot be listed does not throw out of the
// constructor. When no drive holds the folder, the index is -1 and the drive list shows no
// selection.
void FrmBrowse::openAtCurrentFolder() {
    // Set before the change handler is connected: opening is no change of drive.
    m_Dirlist->openFolder(m_drives.startFolder());
    m_drivelist->setCurrentIndex(driveIndexOf(m_Dirlist->path()));
}

int FrmBrowse::driveIndexOf(const std::string& folder) const {
    // The innermost mount that holds the folder.
    int found = -1;
    for (int i = 0; i < static_cast<int>(m_driveList.size()); ++i) {
        const std::string& root = m_driveList[static_cast<std::size_t>(i)].root;
        // With roots "/home/me", "/" and "/media/stick", the folder "/media/stick/rock" first
        // finds 1, then 2, the longer root. Of two equal roots the earlier one stays.
        if (isOnDrive(folder, root) &&
            (found < 0 || root.size() > m_driveList[static_cast<std::size_t>(found)].root.size())) {
            found = i;
        }
    }
    return found;
}

// QDialog calls this on Escape. The click runs cmdCancelClick, which ends in done() and not in
// reject(), so nothing recurses.
void FrmBrowse::reject() {
    m_cmdCancel->click();
}

// QDialog's own closeEvent would call reject(), and so run the cancelled callback.
void FrmBrowse::closeEvent(QCloseEvent* event) {
    done(QDialog::Rejected);
    event->accept();
}

void FrmBrowse::drivelistChange() {
    // Retry runs the whole handler again; Cancel leaves the drive list on the picked drive and
    // the folder list on its folder.
    for (;;) {
        const int picked = m_drivelist->currentIndex();
        if (picked < 0) {
            return;
        }
        try {
            // When this throws, the folder list has kept its old folder, so OK after Cancel still
            // takes that one, not the picked drive.
            m_Dirlist->setPath(m_driveList[static_cast<std::size_t>(picked)].root);
            return;
        } catch (const std::exception&) {
            const MsgAnswer answer = m_boxes.show(
                this, BoxStyle::StopRetryCancel, QStringLiteral("Gerätefehler"),
                QStringLiteral("Das angegebene Gerät ist nicht verfügbar. (Fehler 68)\r\r"
                               "Bitte lege einen Datenträger ein."));
            if (answer != MsgAnswer::Retry) {
                return;
            }
        }
    }
}

void FrmBrowse::cmdOkClick() {
    const std::string& folder = m_Dirlist->path();
    // "/music/rock" becomes "/music/rock/", while "/" stays as it is.
    m_verz = folder.ends_with(kSeparator) ? folder : folder + kSeparator;
    // Hiding lifts the modality, so the main window can be used during the search. exec() cannot
    // return before this handler does, so the result set by done() still counts.
    hide();
    // The search runs in here, ten seconds and more, and writes its screens on the main window.
    m_suchMP3s(m_verz);
    done(QDialog::Accepted);
}

void FrmBrowse::cmdCancelClick() {
    m_cancelled();
    done(QDialog::Rejected);
}

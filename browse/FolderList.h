#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QTreeWidget>

class DriveProvider;

// The classic folder list: the chain of folders from the top down to the current folder, each
// shown open and one step further in, then the current folder's subfolders, shown closed and
// sorted by name. A double click or Enter opens the highlighted folder, which makes it the
// current folder; a single click only highlights.
class FolderList final : public QTreeWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderList)

public:
    explicit FolderList(DriveProvider& drives, QWidget* parent = nullptr);

    // The current folder as bytes, without a trailing separator (the top keeps its own).
    const std::string& path() const { return m_path; }
    // Makes folder the current folder. Throws std::runtime_error when it cannot be listed; the
    // list then stays as it was.
    void setPath(const std::string& folder);
    // Makes folder the current folder; one that cannot be listed shows no subfolders.
    void openFolder(const std::string& folder);

    // The folder an entry stands for, as bytes.
    static std::string folderOf(const QTreeWidgetItem* item);
    // A folder name as the player reads it, as the answer captions read file names: UTF-8 as it
    // is, any other name as Windows-1252, so the umlauts of older file systems still read right.
    static QString displayName(const std::string& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The classic list shows its levels by indentation alone, without branch marks.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    void showFolder(const std::string& folder, std::vector<std::string> names);
    void openItem(const QTreeWidgetItem* item);
    static QTreeWidgetItem* makeEntry(const std::string& folder, const QString& shown,
                                      const QIcon& icon);

    DriveProvider& m_drives;
    std::string m_path;
};

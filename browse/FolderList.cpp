/*
 * Rebuilds the whole list for each change of folder. A double click or Enter leads through
 * openItem and openFolder to setPath, which asks the drive provider for the subfolder names and
 * hands them to showFolder. Each entry carries its folder's bytes apart from its readable text,
 * and paths are made from the bytes alone. The drive provider is held by reference and must
 * outlive the list.
 */
#include "FolderList.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <QByteArray>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

#include "browse/DriveProvider.h"
#include "browse/NormalFolder.h"
#include "index/ReadableName.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolderRole = Qt::UserRole;

}  // namespace

FolderList::FolderList(DriveProvider& drives, QWidget* parent)
    : QTreeWidget(parent), m_drives(drives) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    // Folding is off for the player, so the chain stays open as showFolder expands it and a double
    // click is left to openItem.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &FolderList::openItem);
}

void FolderList::setPath(const std::string& folder) {
    const std::string normal = normalFolder(folder);
    // The names are fetched before showFolder starts, so an exception leaves the entries and
    // m_path untouched.
    showFolder(normal, m_drives.subfolders(normal));
}

void FolderList::openFolder(const std::string& folder) {
    try {
        setPath(folder);
    } catch (const std::exception&) {
        showFolder(normalFolder(folder), {});
    }
}

std::string FolderList::folderOf(const QTreeWidgetItem* item) {
    return item->data(0, kFolderRole).toByteArray().toStdString();
}

QString FolderList::displayName(const std::string& name) {
    return QString::fromStdString(readableName(name));
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    // The list takes Enter itself, so it opens the highlighted folder and does not click OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const QTreeWidgetItem* item = currentItem()) {
            openItem(item);
        }
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FolderList::showFolder(const std::string& folder, std::vector<std::string> names) {
    const fs::path path(folder);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The entries are built apart from the list and handed over at once: a list of thousands of
    // folders then updates once, not once per entry.
    QTreeWidgetItem* top = nullptr;
    QTreeWidgetItem* current = nullptr;
    const auto descend = [&](const fs::path& entry, const QString& shown) {
        QTreeWidgetItem* item = makeEntry(entry.string(), shown, openIcon);
        if (current != nullptr) {
            current->addChild(item);
        } else {
            top = item;
        }
        current = item;
    };
    // For /media/stick, step grows from / to /media to /media/stick, with one entry each; an empty
    // path makes none.
    fs::path step = path.root_path();
    if (!step.empty()) {
        descend(step, displayName(step.string()));
    }
    for (const fs::path& part : path.relative_path()) {
        step /= part;
        descend(step, displayName(part.string()));
    }

    struct Subfolder {
        bool hidden;
        QCollatorSortKey key;
        QString shown;
        std::string name;
    };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares runs of digits by value: Album 2 comes before Album 10.
    collator.setNumericMode(true);
    std::vector<Subfolder> subfolders;
    subfolders.reserve(names.size());
    for (std::string& name : names) {
        QString shown = displayName(name);
        const bool hidden = name.starts_with('.');
        // The braces are evaluated left to right, so the sort key is taken before shown is moved
        // from.
        subfolders.push_back({hidden, collator.sortKey(shown), std::move(shown), std::move(name)});
    }
    // Hidden folders (.cache, .config ...) stay reachable, after the ones a player looks for.
    std::sort(subfolders.begin(), subfolders.end(), [](const Subfolder& a, const Subfolder& b) {
        if (a.hidden != b.hidden) {
            return b.hidden;
        }
        const int order = a.key.compare(b.key);
        // Rock and rock have equal keys here; their bytes then decide, so the order does not
        // depend on the provider's.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    QList<QTreeWidgetItem*> entries;
    entries.reserve(static_cast<qsizetype>(subfolders.size()));
    for (const Subfolder& subfolder : subfolders) {
        entries.push_back(makeEntry((step / subfolder.name).string(), subfolder.shown, closedIcon));
    }

    // Deletes the old entries, so pointers to them, such as the one openItem was given, are dead
    // from here on.
    clear();
    m_path = step.string();
    if (current == nullptr) {
        return;
    }
    current->addChildren(entries);
    addTopLevelItem(top);
    // Expansion is kept by the view, so it works only once the entries are in the list.
    expandAll();
    setCurrentItem(current);
    scrollToItem(current);
}

void FolderList::openItem(const QTreeWidgetItem* item) {
    // The entry goes away when the list is rebuilt, so its folder is read first.
    openFolder(folderOf(item));
}

// The entry has no owner yet; the caller must put it under another entry or into the list, which
// then deletes it.
QTreeWidgetItem* FolderList::makeEntry(const std::string& folder, const QString& shown,
                                       const QIcon& icon) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, shown);
    item->setIcon(0, icon);
    item->setData(0, kFolderRole, QByteArray::fromStdString(folder));
    return item;
}

#include "FolderList.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <QByteArray>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QStyle>

#include "browse/DriveProvider.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolderRole = Qt::UserRole;

// "/music/./rock/" and "/music/rock" are one folder; the top keeps its separator.
std::string normalFolder(const std::string& folder) {
    fs::path path = fs::path(folder).lexically_normal();
    if (path.has_relative_path() && !path.has_filename()) {
        path = path.parent_path();
    }
    return path.string();
}

}  // namespace

FolderList::FolderList(DriveProvider& drives, QWidget* parent)
    : QTreeWidget(parent), m_drives(drives) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &FolderList::openItem);
}

void FolderList::setPath(const std::string& folder) {
    const std::string normal = normalFolder(folder);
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
    const QByteArray bytes = QByteArray::fromStdString(name);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString shown = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : shown;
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

    clear();
    QTreeWidgetItem* current = nullptr;
    fs::path step = path.root_path();
    if (!step.empty()) {
        current = addEntry(nullptr, step.string(), displayName(step.string()), openIcon);
    }
    for (const fs::path& part : path.relative_path()) {
        step /= part;
        current = addEntry(current, step.string(), displayName(part.string()), openIcon);
    }
    m_path = step.string();

    std::vector<std::pair<QString, std::string>> shown;
    shown.reserve(names.size());
    for (std::string& name : names) {
        shown.emplace_back(displayName(name), std::move(name));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(shown.begin(), shown.end(), [&](const auto& a, const auto& b) {
        const int order = collator.compare(a.first, b.first);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    for (const auto& [text, name] : shown) {
        addEntry(current, (step / name).string(), text, closedIcon);
    }

    expandAll();
    if (current != nullptr) {
        setCurrentItem(current);
        scrollToItem(current);
    }
}

void FolderList::openItem(const QTreeWidgetItem* item) {
    // The entry goes away when the list is rebuilt, so its folder is read first.
    openFolder(folderOf(item));
}

QTreeWidgetItem* FolderList::addEntry(QTreeWidgetItem* parent, const std::string& folder,
                                      const QString& shown, const QIcon& icon) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, shown);
    item->setIcon(0, icon);
    item->setData(0, kFolderRole, QByteArray::fromStdString(folder));
    return item;
}

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include "browse/FolderList.h"
#include "browse/FrmBrowse.h"
#include "tests/browse/ScriptedDrives.h"
#include "tests/support/Controls.h"
#include "tests/support/RecordingMessageBoxes.h"

namespace {

// What a screen reader reads of the folder chooser: each control by name, with a description
// where the caption does not say what it does.
TEST(FrmBrowseAccessibilityTest, EveryControlIsNamedAndTheListsAreLabelled) {
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    QWidget owner;
    RecordingMessageBoxes boxes;
    ScriptedDrives drives;
    drives.driveList = {{top.path().toStdString(), QStringLiteral("MUSIK")}};
    drives.current = top.path().toStdString();
    FrmBrowse chooser(
        owner, drives, boxes, [](const std::string&) {}, [] {});

    struct Row {
        QWidget* control;
        QAccessible::Role role;
        QString name;
        QLabel* label;  // the label it is labelled by, if any
    };
    const Row rows[] = {
        // On Linux Qt names a drop-down list by the entry it shows and labels it by relation.
        {control<QComboBox>(chooser, "drivelist"), QAccessible::ComboBox,
         control<QComboBox>(chooser, "drivelist")->currentText(),
         control<QLabel>(chooser, "lblDrives")},
        {control<FolderList>(chooser, "Dirlist"), QAccessible::Tree,
         QStringLiteral("Ausgewählter Ordner"), nullptr},
        {control<QPushButton>(chooser, "cmdOk"), QAccessible::Button, QStringLiteral("OK"),
         nullptr},
        {control<QPushButton>(chooser, "cmdCancel"), QAccessible::Button,
         QStringLiteral("Abbrechen"), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control->objectName().toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), row.role);
        EXPECT_FALSE(row.name.isEmpty());
        EXPECT_EQ(iface->text(QAccessible::Name), row.name);
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
        if (row.label != nullptr) {
            const auto labels = iface->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels.front().first->object(), row.label);
        }
    }
}

}  // namespace

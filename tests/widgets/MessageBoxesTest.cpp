/*
 * Opens the real message boxes in every style listed and checks the icon's size and density and
 * the button texts. Each test goes through showAndInspect, which queues a callback and then blocks
 * in the modal show; the callback runs in the box's own event loop, copies what the test needs
 * into its locals and closes the box.
 */
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "widgets/MessageBoxes.h"

namespace {

// The real boxes over a window of their own, each closed as soon as it is up.
class MessageBoxesTest : public ::testing::Test {
protected:
    // Runs inspect on the box that style shows, then closes it.
    template <typename Inspect>
    void showAndInspect(BoxStyle style, Inspect inspect) {
        // Queued before show, which returns only once the box is closed; the captured references
        // therefore outlive the callback.
        QTimer::singleShot(0, &owner, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            inspect(*box);
            // Works for the boxes with only an OK button too; the answer show returns is not
            // looked at.
            box->reject();
        });
        real.show(&owner, style, QStringLiteral("Titel"), QStringLiteral("Text"));
    }

    QWidget owner;
    QtMessageBoxes real;
};

TEST_F(MessageBoxesTest, DrawnIconsFitTheScreen) {
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    for (const BoxStyle style :
         {BoxStyle::StopRetryCancel, BoxStyle::Stop, BoxStyle::Warning, BoxStyle::Information}) {
        SCOPED_TRACE(static_cast<int>(style));
        QPixmap icon;
        showAndInspect(style, [&](const QMessageBox& box) { icon = box.iconPixmap(); });
        // At a ratio of 2 the pixmap holds 64 x 64 pixels and still measures 32 x 32
        // device-independent ones.
        EXPECT_EQ(icon.devicePixelRatio(), owner.devicePixelRatio());
        EXPECT_EQ(icon.deviceIndependentSize().toSize(), QSize(32, 32));
        EXPECT_EQ(icon.size(), QSize(32, 32) * owner.devicePixelRatio());
    }
}

struct BoxButtonsCase {
    BoxStyle style;
    const char* buttons;  // sorted, one a line
};

TEST_F(MessageBoxesTest, ButtonsSpeakGerman) {
    const BoxButtonsCase table[] = {
        {BoxStyle::StopRetryCancel, "Abbrechen\nWiederholen"},
        {BoxStyle::Stop, "OK"},
        {BoxStyle::Warning, "OK"},
        {BoxStyle::Information, "OK"},
    };
    for (const BoxButtonsCase& row : table) {
        QStringList shown;
        showAndInspect(row.style, [&](const QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                shown << button->text();
            }
        });
        // Sorting makes the comparison independent of the order in which the box lists its
        // buttons.
        shown.sort();
        EXPECT_EQ(shown.join(QLatin1Char('\n')).toStdString(), row.buttons)
            << static_cast<int>(row.style);
    }
}

}  // namespace

// The pass a round's set-up runs while it waits on something outside the game: the window
// paints and can be ended, but no other input reaches it.
#include <functional>

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "app/FrmMain.h"
#include "app/SetUpEvents.h"
#include "tests/support/Controls.h"
#include "tests/support/TestWindow.h"

namespace {

// Counts the paint events of one widget.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The window system's events, queued as they arrive while the set-up runs.
void postClick(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            widget,
            new QMouseEvent(type, centre, global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    }
}

void postKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

struct QueuedCase {
    const char* name;
    std::function<void(FrmMain&)> queue;
    // What a normal pass does with it, and what this pass does.
    int exitsServed;
    int clicksServed;
    int exitsHere;
};

class SetUpEventsTest : public ::testing::TestWithParam<QueuedCase> {};

TEST_P(SetUpEventsTest, EndsTheGameOrDropsTheInput) {
    TestWindow window;
    ASSERT_TRUE(window.showActive());
    FrmMain& form = window.form;
    int exits = 0;
    form.setExitAction([&exits] { ++exits; });
    int clicks = 0;
    QObject::connect(control<QPushButton>(form, "cmdRechts"), &QPushButton::clicked,
                     [&clicks] { ++clicks; });
    control<QPushButton>(form, "cmdRechts")->setFocus();

    // The same events through a normal pass first, so the case shows that they are real input.
    GetParam().queue(form);
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, GetParam().exitsServed);
    EXPECT_EQ(clicks, GetParam().clicksServed);

    exits = 0;
    clicks = 0;
    GetParam().queue(form);
    SetUpEvents setUpEvents;
    setUpEvents.serveOnce();
    EXPECT_EQ(exits, GetParam().exitsHere);
    EXPECT_EQ(clicks, 0) << "input served during the set-up";
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0) << "dropped input came back later";
}

const QueuedCase kQueued[] = {
    {"Escape",
     [](FrmMain& form) { postKey(control<QPushButton>(form, "cmdRechts"), Qt::Key_Escape); }, 1, 0,
     1},
    {"CtrlQ",
     [](FrmMain& form) {
         postKey(control<QPushButton>(form, "cmdRechts"), Qt::Key_Q, Qt::ControlModifier);
     },
     1, 0, 1},
    {"CloseBox", [](FrmMain& form) { QCoreApplication::postEvent(&form, new QCloseEvent); }, 1, 0,
     1},
    {"ClickOnAButton", [](FrmMain& form) { postClick(control<QPushButton>(form, "cmdRechts")); }, 0,
     1, 0},
    {"SpaceOnAButton",
     [](FrmMain& form) { postKey(control<QPushButton>(form, "cmdRechts"), Qt::Key_Space); }, 0, 1,
     0},
};

INSTANTIATE_TEST_SUITE_P(Queued, SetUpEventsTest, ::testing::ValuesIn(kQueued),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetUpEventsPaintTest, TheWindowPaints) {
    TestWindow window;
    ASSERT_TRUE(window.showActive());
    PaintCounter counter;
    window.form.installEventFilter(&counter);
    window.form.update();
    SetUpEvents setUpEvents;
    setUpEvents.serveOnce();
    EXPECT_GT(counter.paints, 0);
    window.form.removeEventFilter(&counter);
}

}  // namespace

#pragma once

#include <QTest>

#include "app/FrmMain.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "widgets/MessageBoxes.h"

// The real main window for every program that tests or shows it: with recorded message boxes
// (the default, for tests that check what was told) or with the real ones (for a person, a
// screenshot or a benchmark).
template <typename Boxes = RecordingMessageBoxes>
struct TestWindow {
    Boxes boxes;
    FrmMain form{boxes};

    // Shows the window and makes it the active one, as a desktop does with a started program;
    // false when the window system never activated it.
    [[nodiscard]] bool showActive() {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }
};

#pragma once

#include "app/FrmMain.h"
#include "app/MessageBoxes.h"

// The real main window with the real message boxes, for programs that show it without a game.
struct SilentWindow {
    QtMessageBoxes boxes;
    FrmMain form{boxes};
};

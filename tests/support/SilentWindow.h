#pragma once

#include <memory>

#include "app/FrmMain.h"
#include "app/MessageBoxes.h"
#include "app/RandomSource.h"
#include "player/CaptureOutput.h"
#include "player/MediaPlayer.h"

// The real main window on two capturing players, for programs that show it without sound.
struct SilentWindow {
    MediaPlayer mp1{std::make_unique<CaptureOutput>()};
    MediaPlayer id3{std::make_unique<CaptureOutput>()};
    QtMessageBoxes boxes;
    MersenneRandomSource random;
    FrmMain form{mp1, id3, boxes, random};
};

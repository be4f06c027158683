#pragma once

#include <optional>

#include <QMargins>

class QWidget;

// The frame that the window manager has put around a top-level window, as it announces it
// (_NET_FRAME_EXTENTS on X11), in the window's device-independent pixels; none before the window
// is framed or where no such announcement exists. Read anew at each call: Qt keeps the first
// answer it got, which may come from before the frame was there.
std::optional<QMargins> frameExtents(const QWidget& window);

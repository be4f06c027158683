#pragma once

class QWidget;

// What Qt's X11 platform leaves unsaid to the window manager about a top-level window, added each
// time the window is shown, before it is mapped. Elsewhere (Wayland, offscreen) nothing is done.
namespace WindowManagerHints {

// A window of fixed size can be neither resized nor maximised: Qt announces both functions
// anyway, and openbox then draws a maximise button that does nothing.
void installFixedSize(QWidget& window);

// A dialog owned by the main window (the folder chooser, a message box) gets no task-bar button
// of its own: icewm gives one to every window that does not ask to be skipped.
void installOffTaskbar(QWidget& window);

}  // namespace WindowManagerHints

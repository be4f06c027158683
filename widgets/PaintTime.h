#pragma once

#include <functional>

#include <QPixmap>

class QLabel;
class QWidget;

// Gives the label its picture when it is first painted, drawn for the pixel density of its
// screen then, and draws it anew when a later paint finds another density: nothing is drawn
// before the window shows, and the picture is sharp on whichever screen shows it.
void drawPictureWhenPainted(QLabel* label, std::function<QPixmap(qreal devicePixelRatio)> draw);

// Runs `action` once the window's first frame has been painted and handed to the window system:
// for work the first screen does not need, which must not hold that frame up.
void runAfterFirstPaint(QWidget* window, std::function<void()> action);

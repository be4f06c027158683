#pragma once

#include <QScrollBar>

// A vertical scroll bar used as a spinner: the larger value lies at the top, so the upper arrow
// raises the value and the lower arrow lowers it, at either end of the range too.
class SpinnerScrollBar final : public QScrollBar {
    Q_OBJECT

public:
    explicit SpinnerScrollBar(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void mirrorMouseStep(int action);

    bool m_mouseHeld = false;
};

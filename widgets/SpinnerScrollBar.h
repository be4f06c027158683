#pragma once

#include <QScrollBar>

// A vertical scroll bar used as a spinner: the larger value lies at the top, so the upper arrow
// raises the value and the lower arrow lowers it, at either end of the range too. Its context
// menu goes the same way: "Top" is the largest value.
class SpinnerScrollBar final : public QScrollBar {
    Q_OBJECT

public:
    explicit SpinnerScrollBar(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void mirrorStep(int action);

    // Set only while the bar handles a press, a held arrow's repeat or its context menu: the
    // steps that Qt takes there run towards the smaller value at the top.
    bool m_mirrorSteps = false;
};

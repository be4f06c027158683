/*
 * Hooks work to a widget's paint events through two event filters: one redraws a label's picture
 * when the density changes, the other runs an action once. Each filter is a child of the widget it
 * watches and so dies with it, and both let the paint event go on.
 */
#include "widgets/PaintTime.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

class PictureOnPaint final : public QObject {
public:
    PictureOnPaint(QLabel* label, std::function<QPixmap(qreal)> draw)
        : QObject(label), m_label(label), m_draw(std::move(draw)) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::Paint) {
            const qreal density = m_label->devicePixelRatioF();
            if (density != m_drawnFor) {
                // Noted before setPixmap, so the repaint it asks for finds the same density and
                // does not draw again.
                m_drawnFor = density;
                m_label->setPixmap(m_draw(density));
            }
        }
        return false;
    }

private:
    QLabel* m_label;
    std::function<QPixmap(qreal)> m_draw;
    // No real density is 0, so the first paint draws.
    qreal m_drawnFor = 0;
};

class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> action)
        : QObject(window), m_window(window), m_action(std::move(action)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint) {
            // Removed at once, so a second paint before the timer fires cannot queue the action
            // again.
            m_window->removeEventFilter(this);
            // Once the frame being painted has gone out.
            QTimer::singleShot(0, this, [this] {
                m_action();
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_action;
};

}  // namespace

void runAfterFirstPaint(QWidget* window, std::function<void()> action) {
    new AfterFirstPaint(window, std::move(action));
}

void drawPictureWhenPainted(QLabel* label, std::function<QPixmap(qreal devicePixelRatio)> draw) {
    new PictureOnPaint(label, std::move(draw));
}

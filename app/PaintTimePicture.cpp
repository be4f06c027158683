/*
 * Delays drawing a label's picture until its paint event, when the screen's pixel density is
 * known, and draws again only when that density changes.
 */
#include "app/PaintTimePicture.h"

#include <QEvent>
#include <QLabel>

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
            // Starting from 0 makes the first paint draw. Since setPixmap requests another paint,
            // this test also keeps the label from repainting endlessly.
            if (density != m_drawnFor) {
                m_drawnFor = density;
                m_label->setPixmap(m_draw(density));
            }
        }
        return false;
    }

private:
    QLabel* m_label;
    std::function<QPixmap(qreal)> m_draw;
    qreal m_drawnFor = 0;
};

}  // namespace

void drawPictureWhenPainted(QLabel* label, std::function<QPixmap(qreal devicePixelRatio)> draw) {
    // The label owns the filter as its parent and deletes it.
    new PictureOnPaint(label, std::move(draw));
}

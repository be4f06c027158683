#include "Pictures.h"

#include <cmath>

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The pictures live in this static library, so its resources are registered by hand, once, before
// the first picture is drawn. Outside any namespace, as Qt's macro asks.
static void registerPictures() {
    [[maybe_unused]] static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
}

namespace {

const QString kMicrophone = QStringLiteral(":/microphone.svg");
const QString kLogo = QStringLiteral(":/logo.svg");
// Where logo.svg leaves room for the motif.
const QString kMotifPlace = QStringLiteral("motif");

// An image of size device-independent pixels for the given density, ready to paint on in those
// units.
QImage canvas(QSize size, qreal devicePixelRatio, QImage::Format format) {
    QImage image(std::lround(size.width() * devicePixelRatio),
                 std::lround(size.height() * devicePixelRatio), format);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

QPixmap render(const QString& source, QSize size, qreal devicePixelRatio) {
    registerPictures();
    QImage image = canvas(size, devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QSvgRenderer(source).render(&painter, QRectF(QPointF(), size));
    painter.end();
    return QPixmap::fromImage(image);
}

QSize naturalSize(const QString& source) {
    registerPictures();
    return QSvgRenderer(source).defaultSize();
}

// The motif drawn at whatever size is asked for, when it is asked for: a desktop asks for a few
// sizes once the window is made, and no size is drawn ahead.
class MotifIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        QSvgRenderer(kMicrophone).render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return render(kMicrophone, size, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
        return render(kMicrophone, size / scale, scale);
    }

    QIconEngine* clone() const override { return new MotifIconEngine; }
    bool isNull() override { return false; }
};

}  // namespace

namespace Pictures {

QPixmap microphone(qreal devicePixelRatio) {
    return render(kMicrophone, naturalSize(kMicrophone), devicePixelRatio);
}

QPixmap logo(qreal devicePixelRatio) {
    registerPictures();
    QSvgRenderer background(kLogo);
    const QSize size = background.defaultSize();
    QImage image = canvas(size, devicePixelRatio, QImage::Format_RGB32);
    QPainter painter(&image);
    background.render(&painter, QRectF(QPointF(), size));
    QSvgRenderer(kMicrophone).render(&painter, background.boundsOnElement(kMotifPlace));
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon windowIcon() {
    return QIcon(new MotifIconEngine);
}

QPixmap boxIcon(BoxIcon icon, qreal devicePixelRatio) {
    const QString source = icon == BoxIcon::Information ? QStringLiteral(":/information.svg")
                           : icon == BoxIcon::Warning   ? QStringLiteral(":/warning.svg")
                                                        : QStringLiteral(":/stop.svg");
    return render(source, naturalSize(source), devicePixelRatio);
}

}  // namespace Pictures

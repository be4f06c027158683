#include "SetUpEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "app/KeyCodes.h"

void SetUpEvents::serveOnce() {
    QCoreApplication* const application = QCoreApplication::instance();
    application->installEventFilter(this);
    // Without a wait flag this returns once nothing is pending, so an idle queue costs the set-up
    // no delay.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Left installed, the filter would go on dropping input after the set-up.
    application->removeEventFilter(this);
}

bool SetUpEvents::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            // Escape reaches the window as the cancel button's key, and the desktop's key to
            // quit as its own: both end the game.
            const auto* key = static_cast<const QKeyEvent*>(event);
            return key->key() != Qt::Key_Escape && !isQuitKey(*key);
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;  // painting, the close box, timers and the system's own
    }
}

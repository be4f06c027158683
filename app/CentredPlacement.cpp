#include "CentredPlacement.h"

#include <algorithm>

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentredPlacement::install(QWidget& window) {
    window.installEventFilter(new CentredPlacement(window));
}

CentredPlacement::CentredPlacement(QWidget& window) : QObject(&window), m_window(window) {}

bool CentredPlacement::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show) {
        m_framed = false;
        centre();
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) &&
               !m_framed && m_window.isVisible() &&
               m_window.frameGeometry() != m_window.geometry()) {
        // The window manager has framed the window (it moves it, or at least activates it): now
        // its outer size is known.
        m_framed = true;
        centre();
    }
    return false;
}

void CentredPlacement::centre() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    // A window larger than the screen keeps its frame's top left corner, with the title bar, on it.
    const int left = area.left() + std::max(0, (area.width() - frame.width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - frame.height()) / 2);
    // move() places a top-level window by its frame's corner.
    m_window.move(left, top);
}

#include "CentredPlacement.h"

#include <algorithm>
#include <optional>

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "widgets/FrameExtents.h"

void CentredPlacement::install(QWidget& window) {
    window.installEventFilter(new CentredPlacement(window));
}

namespace {
// How often, and how long after the window is shown, to look whether its frame has come and
// the window stands where it was put.
constexpr int kFrameCheckMs = 50;
constexpr int kFrameChecks = 40;
}  // namespace

CentredPlacement::CentredPlacement(QWidget& window) : QObject(&window), m_window(window) {
    m_frameCheck.setInterval(kFrameCheckMs);
    connect(&m_frameCheck, &QTimer::timeout, this, [this] {
        if (--m_frameChecksLeft < 0) {
            m_frameCheck.stop();
            return;
        }
        checkFrame(true);
    });
}

bool CentredPlacement::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            m_stage = Stage::Unframed;
            m_frameChecksLeft = kFrameChecks;
            centre();
            m_frameCheck.start();
            break;
        case QEvent::Move:
        case QEvent::WindowActivate:
            checkFrame(false);
            break;
        default:
            break;
    }
    return false;
}

void CentredPlacement::checkFrame(bool settled) {
    if (m_stage == Stage::Placed || !m_window.isVisible()) {
        m_frameCheck.stop();
        return;
    }
    // The window manager tells no one when it has framed the window: it may move it, activate
    // it, or do neither; and one that is still placing the window may drop a move. So the frame
    // is looked for, and the place checked, a few times after the showing.
    const QRect frame = framedGeometry();
    if (frame == m_window.geometry()) {
        return;  // no frame yet
    }
    if (m_stage == Stage::Framed && frame.topLeft() == m_target) {
        if (settled) {
            m_stage = Stage::Placed;
            m_frameCheck.stop();
        }
        return;
    }
    m_stage = Stage::Framed;
    centre();
}

QRect CentredPlacement::framedGeometry() const {
    const QRect client = m_window.geometry();
    if (const std::optional<QMargins> extents = frameExtents(m_window)) {
        return client.marginsAdded(*extents);
    }
    return m_window.frameGeometry();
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
    const QRect frame = framedGeometry();
    const QRect client = m_window.geometry();
    if (client.isEmpty()) {
        return;  // not laid out yet: placed when it is shown
    }
    // A window larger than the screen keeps its frame's top left corner, with the title bar, on it.
    const int left = area.left() + std::max(0, (area.width() - frame.width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - frame.height()) / 2);
    m_target = QPoint(left, top);
    // Placed by the client area: placing by the frame (move()) changes the gravity that the
    // window manager reads, and a manager that reads it late puts the window off by its frame.
    m_window.setGeometry(
        QRect(QPoint(left, top) + (client.topLeft() - frame.topLeft()), client.size()));
}

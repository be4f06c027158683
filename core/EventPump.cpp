#include "EventPump.h"

#include <climits>
#include <cmath>

#include <QCoreApplication>
#include <QEventLoop>

EventPump::EventPump() {
    m_wakeUp.setSingleShot(true);
    // A coarse timer may fire a twentieth of its time early, which would cost an extra pass.
    m_wakeUp.setTimerType(Qt::PreciseTimer);
}

void EventPump::serveOnce(double longestSleepSec) {
    if (!(longestSleepSec > 0.0)) {
        serveQueued();
        return;
    }
    if (std::isinf(longestSleepSec)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return;
    }
    // Rounded up, so the pass that wakes for the end of a wait finds its time over.
    const double ms = std::ceil(longestSleepSec * 1000.0);
    m_wakeUp.start(ms < INT_MAX ? static_cast<int>(ms) : INT_MAX);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m_wakeUp.stop();
}

void EventPump::serveQueued() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

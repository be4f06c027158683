/*
 * Bounds each blocking pass over the event queue with a restarted single-shot timer.
 */
#include "EventPump.h"

#include <QCoreApplication>
#include <QEventLoop>

EventPump::EventPump() {
    m_wakeUp.setSingleShot(true);
}

void EventPump::serveOnce() {
    m_wakeUp.start(10);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

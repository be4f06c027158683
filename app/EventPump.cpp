#include "EventPump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

void EventPump::serveOnce() {
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.start(10);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

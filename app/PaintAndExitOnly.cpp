/*
 * Puts an event filter on the whole application for one pass of the event loop and takes it off
 * again, so input works normally once the call returns.
 */
#include "PaintAndExitOnly.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QObject>

#include "FrmMain.h"

namespace {

// Lets through everything but input; Escape ends the program.
class InputFilter final : public QObject {
public:
    explicit InputFilter(FrmMain& form) : m_form(form) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Paint, timer and close events are not input events, so they pass and the close box keeps
        // working.
        if (!event->isInputEvent()) {
            return false;
        }
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_form.endProgram();
        }
        return true;
    }

private:
    FrmMain& m_form;
};

}  // namespace

void servePaintAndExitOnly(FrmMain& form) {
    InputFilter filter(form);
    QCoreApplication::instance()->installEventFilter(&filter);
    // Handles what is pending and returns without waiting for more.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&filter);
}

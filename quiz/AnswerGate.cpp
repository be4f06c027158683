#include "AnswerGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include "app/FrmMain.h"

AnswerGate::AnswerGate(FrmMain& form) {
    for (int k = 1; k <= 3; ++k) {
        form.cmd(k)->installEventFilter(this);
    }
}

void AnswerGate::open() {
    m_open = true;
}

void AnswerGate::close() {
    m_open = false;
}

bool AnswerGate::take() {
    const bool answer = m_open;
    m_open = false;
    return answer;
}

void AnswerGate::serveQueuedInput() {
    m_open = false;
    QCoreApplication::processEvents();
    m_open = true;
}

bool AnswerGate::eventFilter(QObject* /*watched*/, QEvent* event) {
    // The second press of a double click belongs to the click before it, whatever round that
    // answered: the button never goes down, so its release clicks nothing.
    return event->type() == QEvent::MouseButtonDblClick;
}

/*
 * Keeps one flag that lets a single answer through per opening and holds it shut while queued
 * input is served.
 */
#include "AnswerGate.h"

#include <QCoreApplication>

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

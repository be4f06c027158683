/*
 * Keeps one flag that take() reads and clears together, so a second click on a round finds it
 * false.
 */
#include "AnswerGate.h"

#include "core/EventPump.h"

AnswerGate::AnswerGate(EventPump& pump) : m_pump(pump) {}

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
    m_pump.serveQueued();
    m_open = true;
}

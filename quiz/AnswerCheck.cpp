#include "AnswerCheck.h"

#include <exception>
#include <new>

#include "AnswerGate.h"
#include "QuizView.h"
#include "RoundController.h"
#include "RoundState.h"
#include "TagText.h"

#include "core/OffThread.h"
#include "index/ReadableName.h"
#include "player/MediaPlayer.h"

AnswerCheck::AnswerCheck(QuizView& view, RoundState& state, RoundController& rounds,
                         AnswerGate& answers)
    : m_view(view), m_state(state), m_rounds(rounds), m_answers(answers) {}

void AnswerCheck::cmdClick(int index) {
    if (!m_answers.take()) {
        return;  // this round's answer is in; the next round is on its way
    }
    if (isPlayed(index)) {
        m_view.setScore(withRightAnswer(m_view.score()));
    } else {
        m_view.showBox(BoxStyle::Information, QStringLiteral("Daneben...."),
                       QStringLiteral("Das war leider falsch !\r\n\r\nRichtig war:\r\n") +
                           rightAnswerText() + QStringLiteral(" !"));
    }
    m_rounds.cmdRechtsClick();
}

void AnswerCheck::cmdTippClick() {
    // Never the played one: the first of 2, 3, 1 that holds another path.
    for (const int index : {2, 3, 1}) {
        if (!isPlayed(index)) {
            m_view.disableAnswer(index);
            return;
        }
    }
}

bool AnswerCheck::isPlayed(int index) const {
    // Paths are bytes; the same bytes are the same song.
    return m_state.titel(index) == m_state.mp1().fileName();
}

QString AnswerCheck::rightAnswerText() const {
    if (m_view.tagOptionOn()) {
        try {
            // Read from mp1 at each use, never kept: the tags are those of the clip loaded now.
            // The file is read off the window's thread, which a hung disk would hold.
            QString tags;
            runServing([this, &tags] { tags = tagText(m_state.mp1()); },
                       [this] { m_view.serveWhileSettingUp(); });
            if (!tags.isEmpty()) {
                return tags;
            }
        } catch (const std::bad_alloc&) {
            // Out of memory is no failure of the step: the game ends (Game).
            throw;
        } catch (const std::exception&) {
            // A clip whose tags cannot be read is still named by its path.
        }
    }
    return QString::fromStdString(readableName(m_state.mp1().fileName()));
}

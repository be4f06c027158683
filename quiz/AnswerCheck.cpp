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
    if (readsAsPlayed(index)) {
        m_view.setScore(withRightAnswer(m_view.score()));
    } else {
        m_view.showBox(BoxStyle::Information, QStringLiteral("Daneben...."),
                       QStringLiteral("Das war leider falsch !\r\n\r\nRichtig war:\r\n") +
                           rightAnswerText() + QStringLiteral(" !"));
    }
    m_rounds.cmdRechtsClick();
}

void AnswerCheck::cmdTippClick() {
    // Never one that reads as the played one: the first of 2, 3, 1 that reads otherwise.
    for (const int index : {2, 3, 1}) {
        if (!readsAsPlayed(index)) {
            m_view.disableAnswer(index);
            return;
        }
    }
}

bool AnswerCheck::isPlayed(int index) const {
    // Paths are bytes; the same bytes are the same song.
    return m_state.titel(index) == m_state.mp1().fileName();
}

bool AnswerCheck::readsAsPlayed(int index) const {
    // The player can tell answers apart only by what they read: "01 Track 01" from two albums,
    // or the same author and title on two records, is the played song's name either way.
    for (int played = 1; played <= 3; ++played) {
        if (isPlayed(played) && (played == index || m_view.candidateCaption(played) ==
                                                        m_view.candidateCaption(index))) {
            return true;
        }
    }
    return false;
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

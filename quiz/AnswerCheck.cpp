#include "AnswerCheck.h"

#include <exception>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "AnswerGate.h"
#include "Counter.h"
#include "RoundController.h"
#include "RoundState.h"
#include "TagText.h"

#include "app/FrmMain.h"
#include "app/MessageBoxes.h"
#include "index/SongIndex.h"
#include "player/MediaPlayer.h"

AnswerCheck::AnswerCheck(FrmMain& form, RoundState& state, MessageBoxes& boxes,
                         RoundController& rounds, AnswerGate& answers)
    : m_form(form), m_state(state), m_boxes(boxes), m_rounds(rounds), m_answers(answers) {
    for (int index = 1; index <= 3; ++index) {
        QObject::connect(m_form.cmd(index), &QPushButton::clicked, &m_connections,
                         [this, index] { cmdClick(index); });
    }
    QObject::connect(m_form.cmdTipp(), &QPushButton::clicked, &m_connections,
                     [this] { cmdTippClick(); });
}

void AnswerCheck::cmdClick(int index) {
    if (!m_answers.take()) {
        return;  // this round's answer is in; the next round is on its way
    }
    if (isPlayed(index)) {
        addToCounter(*m_form.lblR(), +1);
        addToCounter(*m_form.lblF(), -1);
    } else {
        m_boxes.show(&m_form, MessageBoxes::kInformation, QStringLiteral("Daneben...."),
                     QStringLiteral("Das war leider falsch !\r\n\r\nRichtig war:\r\n") +
                         rightAnswerText() + QStringLiteral(" !"));
    }
    m_rounds.cmdRechtsClick();
}

void AnswerCheck::cmdTippClick() {
    // Never the played one: the first of 2, 3, 1 that holds another path.
    for (const int index : {2, 3, 1}) {
        if (!isPlayed(index)) {
            m_form.cmd(index)->setEnabled(false);
            return;
        }
    }
}

bool AnswerCheck::isPlayed(int index) const {
    // Paths are bytes; the same bytes are the same song.
    return m_state.titel(index) == m_state.mp1().fileName();
}

QString AnswerCheck::rightAnswerText() const {
    if (m_form.chkID3()->isChecked()) {
        try {
            // Read from mp1 at each use, never kept: the tags are those of the clip loaded now.
            const QString tags = tagText(m_state.mp1());
            if (!tags.isEmpty()) {
                return tags;
            }
        } catch (const std::exception&) {
            // A clip whose tags cannot be read is still named by its path.
        }
    }
    return QString::fromStdString(readableName(m_state.mp1().fileName()));
}

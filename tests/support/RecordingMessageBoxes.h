#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QString>

#include "widgets/MessageBoxes.h"

// Message boxes for tests: records every box and answers from a queue (OK when it is empty).
// whileOpen, if set, runs while the box is "up", as a nested event loop would run handlers.
class RecordingMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        QWidget* owner;
        BoxStyle style;
        QString title;
        QString text;
    };

    MsgAnswer show(QWidget* owner, BoxStyle style, const QString& title,
                   const QString& text) override {
        shown.push_back({owner, style, title, text});
        if (whileOpen) {
            whileOpen(shown.back());
        }
        if (answers.empty()) {
            return MsgAnswer::Ok;
        }
        const MsgAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Shown> shown;
    std::deque<MsgAnswer> answers;
    std::function<void(const Shown&)> whileOpen;
};

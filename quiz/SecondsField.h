#pragma once

#include <QString>

class QuizView;

// The snippet lengths the player can choose, in seconds.
constexpr int kShortestSnippetSeconds = 0;
constexpr int kLongestSnippetSeconds = 9999;

// The snippet length: the seconds field txtSek and its spinner VScroll1 keep each other in step.
class SecondsField final {
public:
    explicit SecondsField(QuizView& view);
    SecondsField(const SecondsField&) = delete;
    SecondsField& operator=(const SecondsField&) = delete;

    void VScroll1Change(int value);
    void txtSekChange(const QString& text);
    void txtSekKeyPress(const QString& typed);
    void txtSekKeyUp(int keyCode);

private:
    void showSpinnerValue();

    QuizView& m_view;
};

// sek: the field's text read as a number and rounded to whole seconds; the spinner's value when
// the field holds no number.
double snippetSeconds(const QuizView& view);

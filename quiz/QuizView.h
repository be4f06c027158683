#pragma once

#include <array>

#include <QString>

#include "Score.h"

#include "core/BoxStyle.h"
#include "core/Pointer.h"

class QuizInput;

// What a run of the round controller writes onto the window before its round stands, so that a
// run that gives up can put the screen of before the click back.
struct RoundScreen {
    bool infoShown = false;
    QString upperText;
    std::array<bool, 3> answersShown{};
};

// The window as the quiz sees it: what the game's rules ask of it, in the game's terms. The main
// window implements it; the quiz holds no control of its own. Answer indices run from 1 to 3.
class QuizView {
public:
    // The handlers that the window's controls report to; nullptr reports to nobody.
    virtual void setQuizInput(QuizInput* input) = 0;

    virtual void setMousePointer(Pointer pointer) = 0;
    // Serves the pending events, without sleeping, as the window answers while a round is set
    // up (a long read of the index, a sound server slow to answer): it paints, and the game can
    // be ended; every other input is dropped.
    virtual void serveWhileSettingUp() = 0;
    // Ends the program at once, as cmdLinks does.
    virtual void endProgram() = 0;
    // A modal box over the window; returns the button chosen.
    virtual MsgAnswer showBox(BoxStyle style, const QString& title, const QString& text) = 0;

    virtual RoundScreen roundScreen() const = 0;
    virtual void restoreRoundScreen(const RoundScreen& screen) = 0;
    virtual void hideInfoButton() = 0;
    virtual void clearUpperText() = 0;
    virtual void showAnswerButtons() = 0;
    // The quiz screen, the answer buttons enabled.
    virtual void showQuizScreen() = 0;
    // The caption of answer button index, shown as it stands: it is data (a file name, tag
    // text), so an ampersand in it marks no access key.
    virtual void showCandidate(int index, const QString& caption) = 0;
    // The caption answer button index shows now, as the player reads it.
    virtual QString candidateCaption(int index) const = 0;
    // The tip's step: the answer can no longer be chosen this round.
    virtual void disableAnswer(int index) = 0;

    // The counters' texts are the score: read as numbers (a text that reads as none counts as 0)
    // and written back as plain decimal text.
    virtual Score score() const = 0;
    virtual void setScore(const Score& score) = 0;

    // The tag option; setting it raises chkID3Click as the player's click does.
    virtual bool tagOptionOn() const = 0;
    virtual void setTagOption(bool on) = 0;

    // The snippet length, as the player sets it in two ways that SecondsField keeps in step: the
    // seconds chosen (with the spinner, or by typing a number in the allowed range, rounded to
    // whole seconds) and the seconds typed (any text). A change of either raises its handler.
    virtual int chosenSeconds() const = 0;
    virtual void setChosenSeconds(int seconds) = 0;
    virtual QString typedSeconds() const = 0;
    virtual void setTypedSeconds(const QString& text) = 0;

protected:
    ~QuizView() = default;
};

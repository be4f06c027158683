/*
 * Checks what assistive technology reads from the quiz form: the role, name and description of its
 * controls, the names of the answer buttons and the spoken score. The tests share a fixture that
 * writes three songs to the index, scripts the random draws and clicks cmdRechts, so that the
 * buttons and the played song of a round are known. Draws are queued before the click that starts
 * a round, answers included, because the round takes them while the click is being handled. Names
 * come from Qt's accessibility interface, not from the widgets' own text, since the two can
 * differ.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "app/Version.h"
#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

namespace {

// EXPECT_NE records a missing interface without ending the test, so the result can still be null.
QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr) << object->objectName().toStdString();
    return iface;
}

// Without an interface this gives an empty string, so a comparison with a caption fails instead of
// crashing.
QString nameOf(QObject* object) {
    QAccessibleInterface* iface = accessible(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString descriptionOf(QObject* object) {
    QAccessibleInterface* iface = accessible(object);
    return iface ? iface->text(QAccessible::Description) : QString();
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The middle song has no tags, so it keeps its file name as caption even when the tag
        // option is on. The order here is the line order of the index, which the scripted draws
        // refer to.
        songs = {fx.song("Erstes Lied.mp3", {.hz = 440.0}, {"Anna", "Morgen", TagKind::Id3v2}),
                 fx.song("Zweites & Drittes.mp3", {.hz = 550.0}),
                 fx.song("Drittes Lied.mp3", {.hz = 660.0}, {"Cora", "Abend", TagKind::Id3v2})};
        fx.writeIndex(songs);
    }

    // The next round draws lines 1, 2, 3 onto the buttons and plays the first.
    void queueRound() {
        for (const double r : {0.1, 0.5, 0.9, 0.2}) {
            fx.random.queue.push_back(r);
        }
    }
    void startRound() {
        queueRound();
        fx.clickRechts();
    }

    GameFixture fx;
    std::vector<std::string> songs;
};

TEST_F(AccessibilityTest, EveryControlOfTheQuizScreenIsNamed) {
    startRound();
    FrmMain& form = fx.form;
    // "described" only says whether a description exists; its wording is not checked, so it can be
    // reworded freely.
    struct Row {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
        bool described;
    };
    const Row rows[] = {
        {&form, QAccessible::Dialog, "TonLotto  V" TONLOTTO_VERSION, true},
        {control<QCheckBox>(form, "chkID3"), QAccessible::CheckBox,
         "ID3-Tags auslesen und statt des Dateinamens anzeigen", true},
        {control<QPushButton>(form, "cmdTipp"), QAccessible::Button, "Tipp !", true},
        {control<QFrame>(form, "fraTipp"), QAccessible::Border, "Tipp", false},
        {control<QPushButton>(form, "cmdInfo"), QAccessible::Button, "Info über...", true},
        {control<QPushButton>(form, "cmdLinks"), QAccessible::Button, "Beenden", true},
        {control<QPushButton>(form, "cmdRechts"), QAccessible::Button, "Nächstes >", true},
        {control<QFrame>(form, "Frame2"), QAccessible::Border, "Einstellungen und Steuerung",
         false},
        {control<QScrollBar>(form, "VScroll1"), QAccessible::ScrollBar, "Sekunden zum Anspielen",
         true},
        {control<QLineEdit>(form, "txtSek"), QAccessible::EditableText, "Sekunden zum Anspielen",
         true},
        {control<QLabel>(form, "lblSek"), QAccessible::StaticText,
         "Sekunden zum Anspielen:", false},
        {control<QFrame>(form, "Frame1"), QAccessible::Border, "Überschrift", false},
        {control<QLabel>(form, "lblHead"), QAccessible::StaticText, "Welches Stück hörst du?",
         false},
        {control<QLabel>(form, "imgMic"), QAccessible::Graphic, "Info über...", true},
        {control<QGroupBox>(form, "fraSchumm"), QAccessible::Grouping,
         "Schummeln (gedrückt halten) ", false},
        {control<QPushButton>(form, "cmdRepeat"), QAccessible::Button, "Weiter !", true},
        {control<QPushButton>(form, "cmdSpeed"), QAccessible::Button, "Schneller !", true},
        {control<QLabel>(form, "lblF"), QAccessible::StaticText, "Falsch: 0", true},
        {control<QLabel>(form, "lblR"), QAccessible::StaticText, "Richtig: 0", true},
        {control<QLabel>(form, "lblFalsch"), QAccessible::StaticText, "Falsch:", false},
        {control<QLabel>(form, "lblRichtig"), QAccessible::StaticText, "Richtig:", false},
        {control<QLabel>(form, "imgLogo"), QAccessible::Graphic, "TonLotto-Logo", true},
        {control<QLabel>(form, "lblUnten"), QAccessible::StaticText,
         "Bitte klicke auf die Schaltfläche des richtigen Songs!", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control->objectName().toStdString());
        QAccessibleInterface* iface = accessible(row.control);
        // Ends the test here, because the checks below dereference the interface.
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), row.role);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(row.name));
        EXPECT_EQ(!iface->text(QAccessible::Description).isEmpty(), row.described);
    }
    // The field and the spinner are read as one setting, labelled by lblSek.
    const auto labels =
        accessible(control<QLineEdit>(form, "txtSek"))->relations(QAccessible::Label);
    // Has to be fatal: front() on an empty list is undefined.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), control<QLabel>(form, "lblSek"));
}

TEST_F(AccessibilityTest, AnswerButtonsAreNamedByTheCaptionTheyShow) {
    startRound();
    // File names, an ampersand in them as it is.
    EXPECT_EQ(nameOf(answerButton(fx.form, 1)), QStringLiteral("Erstes Lied"));
    EXPECT_EQ(nameOf(answerButton(fx.form, 2)), QStringLiteral("Zweites & Drittes"));
    EXPECT_EQ(nameOf(answerButton(fx.form, 3)), QStringLiteral("Drittes Lied"));
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(accessible(answerButton(fx.form, k))->role(), QAccessible::Button);
        // The description must carry the button's number, which the name, being just the song's
        // caption, does not give.
        EXPECT_TRUE(descriptionOf(answerButton(fx.form, k)).contains(QString::number(k))) << k;
    }

    // The tag option rewrites the captions; the names follow.
    control<QCheckBox>(fx.form, "chkID3")->click();
    EXPECT_EQ(nameOf(answerButton(fx.form, 1)), QStringLiteral("Anna - Morgen"));
    EXPECT_EQ(nameOf(answerButton(fx.form, 2)), QStringLiteral("Zweites & Drittes"));
    EXPECT_EQ(nameOf(answerButton(fx.form, 3)), QStringLiteral("Cora - Abend"));
}

// Names from files and tags are data, not captions: "&" and "&&" read as they are on the
// buttons (Qt draws a caption as it reads it out) and in the wrong-answer box, and mark no
// access key: Alt with the letter after an "&" clicks nothing.
TEST_F(AccessibilityTest, AmpersandsInNamesAndTagsShowAsTheyAreAndGiveNoAccessKey) {
    // Replaces the songs from SetUp; the index is written again before the round starts, or the
    // round would draw from the old lines.
    songs = {fx.song("Brings & Freunde - Superjeilezick.mp3", {.hz = 440.0},
                     {"Brings & Freunde", "Rock && Roll", TagKind::Id3v2}),
             fx.song("Tom && Jerry.mp3", {.hz = 550.0}),
             fx.song("Drittes Lied.mp3", {.hz = 660.0})};
    fx.writeIndex(songs);
    startRound();
    // Confirms that the script played candidate 1; the score check and the wrong answer further
    // down depend on it.
    ASSERT_EQ(fx.mp1.fileName(), songs[0]);
    const QString names[] = {QStringLiteral("Brings & Freunde - Superjeilezick"),
                             QStringLiteral("Tom && Jerry"), QStringLiteral("Drittes Lied")};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(nameOf(answerButton(fx.form, k)), names[k - 1]);
        // In a button's text a single "&" before a printable character marks an access key, while
        // "&&" stands for a literal ampersand. An empty sequence therefore means that no "&" from
        // a name acts as a mark.
        EXPECT_EQ(QKeySequence::mnemonic(answerButton(fx.form, k)->text()), QKeySequence());
    }

    // QSignalSpy can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (int k = 1; k <= 3; ++k) {
        clicks.push_back(
            std::make_unique<QSignalSpy>(answerButton(fx.form, k), &QPushButton::clicked));
    }
    // F comes from "Freunde" on button 1 and J from "Jerry" on button 2. The keys go to the
    // window, not to a button, so that they pass through Qt's shortcut handling.
    for (const Qt::Key letter : {Qt::Key_F, Qt::Key_J}) {
        QTest::keyClick(fx.form.windowHandle(), letter, Qt::AltModifier);
    }
    QTest::qWait(300);  // an access key clicks after a short animation
    for (const auto& spy : clicks) {
        EXPECT_EQ(spy->count(), 0);
    }
    // Button 1 is the right answer, so a click set off by F would have raised this to 1.
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), "0");

    control<QCheckBox>(fx.form, "chkID3")->click();
    EXPECT_EQ(nameOf(answerButton(fx.form, 1)), QStringLiteral("Brings & Freunde - Rock && Roll"));
    EXPECT_EQ(QKeySequence::mnemonic(answerButton(fx.form, 1)->text()), QKeySequence());

    // The answer below starts another round, which needs its own four draws.
    queueRound();
    fx.clickAnswer(2);
    ASSERT_FALSE(fx.boxes.shown.empty());
    EXPECT_TRUE(fx.boxes.shown.front().text.contains(
        QStringLiteral("Richtig war:\r\nBrings & Freunde - Rock && Roll !")));
}

// The labels show bare numbers, while their accessible names add what is counted.
TEST_F(AccessibilityTest, ScoreLabelsSayWhatTheyCountAsTheCountsChange) {
    startRound();
    struct Step {
        int answer;  // 0: skip the round with cmdRechts
        const char* right;
        const char* wrong;
    };
    // The first candidate plays every round.
    const Step steps[] = {{1, "Richtig: 1", "Falsch: 0"},
                          {2, "Richtig: 1", "Falsch: 1"},
                          {0, "Richtig: 1", "Falsch: 2"},
                          {1, "Richtig: 2", "Falsch: 2"}};
    // A right answer takes one off the wrong count and the next round's start adds it back. From 0
    // and 0, the steps thus give 1 right, then 1 wrong, then 2 wrong for the skipped round, then 2
    // right with the wrong count still at 2.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.right) + ", " + step.wrong);
        queueRound();
        if (step.answer == 0) {
            fx.clickRechts();
        } else {
            fx.clickAnswer(step.answer);
        }
        EXPECT_EQ(nameOf(control<QLabel>(fx.form, "lblR")), QString::fromUtf8(step.right));
        EXPECT_EQ(nameOf(control<QLabel>(fx.form, "lblF")), QString::fromUtf8(step.wrong));
    }
}

}  // namespace

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QString>
#include <QTest>

#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

namespace {

// A choice number that plays candidate 1, 2 or 3.
double choiceFor(int played) {
    return std::array{0.2, 0.5, 0.9}.at(played - 1);
}

// Queues one round's draws: the line numbers of the three candidates among lineCount lines (each
// differing from the one before, so no draw is repeated) and the played candidate.
void scriptRound(ScriptedRandom& random, int lineCount, const std::array<int, 3>& lines,
                 int played) {
    for (const int line : lines) {
        random.queue.push_back((line - 0.5) / lineCount);
    }
    random.queue.push_back(choiceFor(played));
}

QString wrongAnswerBoxText(const QString& answer) {
    return QStringLiteral("Das war leider falsch !\r\n\r\nRichtig war:\r\n") + answer +
           QStringLiteral(" !");
}

struct Counters {
    QString right;
    QString wrong;
};

Counters counters(const GameFixture& fx) {
    return {control<QLabel>(fx.form, "lblR")->text(), control<QLabel>(fx.form, "lblF")->text()};
}

class AnswerCheckTest : public ::testing::Test {
protected:
    // Three songs of distinct pitch in the index, in this order.
    void SetUp() override {
        songs = {fx.song("Erster Song.mp3", {.hz = 440.0}),
                 fx.song("Zweiter Song.mp3", {.hz = 550.0}),
                 fx.song("Dritter Song.mp3", {.hz = 660.0})};
        fx.writeIndex(songs);
    }

    // Starts a round with the player's click on cmdRechts and lets its snippet run out.
    void startRound(const std::array<int, 3>& lines, int played) {
        scriptRound(fx.random, static_cast<int>(songs.size()), lines, played);
        fx.clickRechts();
        ASSERT_EQ(fx.mp1.fileName(), fx.state().titel(played));
    }

    GameFixture fx;
    std::vector<std::string> songs;
};

TEST_F(AnswerCheckTest, FirstRoundShowsBothCountersAtZero) {
    startRound({1, 2, 3}, 1);
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), "0");
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), "0");
}

// Which buttons count as right, also when two candidates carry the played path.
struct AnswerCase {
    const char* name;
    std::array<int, 3> lines;
    int played;
    int clicked;
    bool right;
};

class AnswerCaseTest : public AnswerCheckTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerCaseTest, RightAnswerScoresAndWrongOneExplains) {
    const AnswerCase& c = GetParam();
    startRound(c.lines, c.played);
    const std::string playedPath = fx.mp1.fileName();

    // The box is up before the next round starts: the counters are those of the round answered.
    scriptRound(fx.random, 3, {1, 2, 3}, 1);  // the next round
    std::vector<Counters> whileBoxOpen;
    fx.boxes.whileOpen = [&](const RecordingMessageBoxes::Shown&) {
        whileBoxOpen.push_back(counters(fx));
    };
    fx.clickAnswer(c.clicked);

    if (c.right) {
        EXPECT_TRUE(fx.boxes.shown.empty());
        EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), "1");
        EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(),
                  "0");  // one off, and one on again at the next round
    } else {
        ASSERT_EQ(fx.boxes.shown.size(), 1U);
        const RecordingMessageBoxes::Shown& box = fx.boxes.shown.front();
        EXPECT_EQ(box.owner, &fx.form);
        EXPECT_EQ(box.style, BoxStyle::Information);
        EXPECT_EQ(box.title, "Daneben....");
        EXPECT_EQ(box.text, wrongAnswerBoxText(QString::fromStdString(playedPath)));
        ASSERT_EQ(whileBoxOpen.size(), 1U);
        EXPECT_EQ(whileBoxOpen.front().right, "0");
        EXPECT_EQ(whileBoxOpen.front().wrong, "0");
        EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), "0");
        EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), "1");
    }
    // The next round has drawn and stands with all three buttons enabled.
    EXPECT_EQ(fx.random.draws, 8);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(answerButton(fx.form, k)->isEnabled()) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerCaseTest,
    ::testing::Values(AnswerCase{"PlayedFirstClickedFirst", {1, 2, 3}, 1, 1, true},
                      AnswerCase{"PlayedSecondClickedSecond", {3, 1, 2}, 2, 2, true},
                      AnswerCase{"PlayedThirdClickedThird", {2, 3, 1}, 3, 3, true},
                      AnswerCase{"PlayedFirstClickedSecond", {1, 2, 3}, 1, 2, false},
                      AnswerCase{"PlayedThirdClickedFirst", {1, 2, 3}, 3, 1, false},
                      // Candidates 1 and 3 are the same line, so the same path.
                      AnswerCase{"SamePathPlayedFirstClickedThird", {2, 1, 2}, 1, 3, true},
                      AnswerCase{"SamePathPlayedThirdClickedFirst", {2, 1, 2}, 3, 1, true},
                      AnswerCase{"SamePathPlayedSecondClickedThird", {2, 1, 2}, 2, 3, false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(AnswerCheckTest, CountersAddUpOverSeveralAnswers) {
    startRound({1, 2, 3}, 1);
    scriptRound(fx.random, 3, {1, 2, 3}, 1);
    fx.clickAnswer(1);  // right
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), "1");
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), "0");

    scriptRound(fx.random, 3, {1, 2, 3}, 2);
    fx.clickAnswer(2);  // wrong
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), "1");
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), "1");

    fx.clickAnswer(2);  // right
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), "2");
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), "1");

    fx.clickRechts();  // skipped: counts as wrong
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), "2");
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), "2");
}

// Two clicks within the double-click interval, through the window as the player's mouse gives
// them: Qt makes the second press a double click.
void doubleClick(FrmMain& form, QPushButton* button) {
    const QPoint centre = button->mapTo(&form, button->rect().center());
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, centre);
}

// A click that waits in the event queue until the game next serves its events.
void queueClick(QPushButton* button) {
    const QPointF centre = button->rect().center();
    const QPointF global = button->mapToGlobal(centre);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                        Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                        Qt::LeftButton, Qt::NoButton, {}));
}

// Three rounds answered by a double click each, while the snippet plays or after it ran out:
// every double click is one answer, whichever round its second click lands in.
struct DoubleClickCase {
    const char* name;
    bool duringSnippet;
    bool right;
    const char* lblR;
    const char* lblF;
    std::size_t boxes;
};

class DoubleClickTest : public AnswerCheckTest,
                        public ::testing::WithParamInterface<DoubleClickCase> {
protected:
    void answer() {
        const int played = fx.playedIndex();
        doubleClick(fx.form, answerButton(fx.form, GetParam().right ? played : played % 3 + 1));
        ++answered;
    }

    int answered = 0;
};

TEST_P(DoubleClickTest, EachDoubleClickIsOneAnswer) {
    const DoubleClickCase& c = GetParam();
    constexpr int kAnswered = 3;
    for (int round = 1; round <= kAnswered + 1; ++round) {
        scriptRound(fx.random, 3, {1, 2, 3}, round % 3 + 1);
    }
    if (c.duringSnippet) {
        int drawsSeen = 0;
        int passInRound = 0;
        fx.pump.onServe = [&] {
            if (fx.random.draws != drawsSeen) {
                drawsSeen = fx.random.draws;
                passInRound = 0;
            }
            if (++passInRound == 3 && answered < kAnswered) {
                answer();
            }
        };
        fx.clickRechts();
    } else {
        fx.clickRechts();
        while (answered < kAnswered) {
            answer();  // the next round runs to its end inside the first click
        }
    }

    EXPECT_EQ(answered, kAnswered);
    EXPECT_EQ(fx.random.draws, (kAnswered + 1) * 4) << "one round per answer";
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), c.lblR);
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), c.lblF);
    EXPECT_EQ(fx.boxes.shown.size(), c.boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DoubleClickTest,
    ::testing::Values(DoubleClickCase{"RightDuringSnippet", true, true, "3", "0", 0},
                      DoubleClickCase{"RightAfterSnippet", false, true, "3", "0", 0},
                      DoubleClickCase{"WrongDuringSnippet", true, false, "0", "3", 3},
                      DoubleClickCase{"WrongAfterSnippet", false, false, "0", "3", 3}),
    [](const ::testing::TestParamInfo<DoubleClickCase>& info) { return info.param.name; });

// A click that waits in the queue until the game serves its events: given while the round was
// set up (busy pointer), it was aimed at the buttons of before and is no answer; given while the
// round's buttons are shown, it is one and starts the next round.
struct QueuedClickCase {
    const char* name;
    bool whileShown;
    int clicked;  // the round plays cmd(2)
    const char* lblR;
    std::size_t boxes;
    int draws;
};

class QueuedClickTest : public AnswerCheckTest,
                        public ::testing::WithParamInterface<QueuedClickCase> {};

TEST_P(QueuedClickTest, CountsOnlyOnTheButtonsShown) {
    const QueuedClickCase& c = GetParam();
    startRound({1, 2, 3}, 1);
    scriptRound(fx.random, 3, {1, 2, 3}, 2);
    scriptRound(fx.random, 3, {1, 2, 3}, 1);  // the round an answer starts
    QPushButton* button = answerButton(fx.form, c.clicked);
    bool queued = false;
    const auto queueOnce = [&] {
        if (!queued) {
            queued = true;
            queueClick(button);
        }
    };
    if (c.whileShown) {
        fx.pump.onServe = queueOnce;
    } else {
        fx.random.onDraw = queueOnce;
    }

    fx.clickRechts();

    EXPECT_TRUE(queued);
    EXPECT_EQ(fx.random.draws, c.draws);
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), c.lblR);
    EXPECT_EQ(fx.boxes.shown.size(), c.boxes);
}

INSTANTIATE_TEST_SUITE_P(Answers, QueuedClickTest,
                         ::testing::Values(QueuedClickCase{"RightWhileBusy", false, 2, "0", 0, 8},
                                           QueuedClickCase{"WrongWhileBusy", false, 3, "0", 0, 8},
                                           QueuedClickCase{"RightWhileShown", true, 2, "1", 0, 12},
                                           QueuedClickCase{"WrongWhileShown", true, 3, "0", 1, 12}),
                         [](const ::testing::TestParamInfo<QueuedClickCase>& info) {
                             return info.param.name;
                         });

// The next round finds no index and opens the folder chooser: its start is not counted, so a
// right answer leaves lblF one lower and a wrong one leaves it as it was.
struct IndexGoneCase {
    const char* name;
    int clicked;
    const char* right;
    const char* wrong;
};

class IndexGoneTest : public AnswerCheckTest,
                      public ::testing::WithParamInterface<IndexGoneCase> {};

TEST_P(IndexGoneTest, NextRoundWithoutIndexCountsNoStart) {
    startRound({1, 2, 3}, 1);
    std::filesystem::remove(fx.indexPath());
    fx.clickAnswer(GetParam().clicked);
    EXPECT_EQ(fx.folderChooserCalls, 1);
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), GetParam().right);
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), GetParam().wrong);
}

INSTANTIATE_TEST_SUITE_P(Answers, IndexGoneTest,
                         ::testing::Values(IndexGoneCase{"RightAnswer", 1, "1", "-1"},
                                           IndexGoneCase{"WrongAnswer", 2, "0", "0"}),
                         [](const ::testing::TestParamInfo<IndexGoneCase>& info) {
                             return info.param.name;
                         });

// The wrong answer's text: the played song's tags when the tag option is on, its path otherwise.
struct WrongAnswerTextCase {
    const char* name;
    TagContent tags;
    bool tagOption;
    const char* answer;  // nullptr: the full path
};

class WrongAnswerTextTest : public AnswerCheckTest,
                            public ::testing::WithParamInterface<WrongAnswerTextCase> {};

TEST_P(WrongAnswerTextTest, NamesTheSong) {
    const WrongAnswerTextCase& c = GetParam();
    const std::string played = fx.song("Gespielt.mp3", {.hz = 880.0}, c.tags);
    songs.push_back(played);
    fx.writeIndex(songs);
    startRound({1, 4, 2}, 2);
    if (c.tagOption) {
        QTest::mouseClick(control<QCheckBox>(fx.form, "chkID3"), Qt::LeftButton);
        ASSERT_TRUE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
    }
    fx.clickAnswer(1);

    ASSERT_EQ(fx.boxes.shown.size(), 1U);
    const QString answer =
        c.answer != nullptr ? QString::fromUtf8(c.answer) : QString::fromStdString(played);
    EXPECT_EQ(fx.boxes.shown.front().text, wrongAnswerBoxText(answer));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WrongAnswerTextTest,
    ::testing::Values(
        WrongAnswerTextCase{"AuthorAndTitle",
                            {"Die Ärzte", "Schrei nach Liebe", TagKind::Id3v2},
                            true,
                            "Die Ärzte - Schrei nach Liebe"},
        WrongAnswerTextCase{
            "TitleOnly", {"", "Nur der Titel", TagKind::Id3v2}, true, "Nur der Titel"},
        WrongAnswerTextCase{
            "AuthorOnly", {"Nur der Autor", "", TagKind::Id3v2}, true, "Nur der Autor"},
        WrongAnswerTextCase{"BothEmpty", {"", "", TagKind::Id3v2}, true, nullptr},
        WrongAnswerTextCase{"NoTags", {}, true, nullptr},
        WrongAnswerTextCase{
            "OptionOff", {"Die Ärzte", "Schrei nach Liebe", TagKind::Id3v2}, false, nullptr},
        // Tags are text, never markup: the box gets them as they stand.
        WrongAnswerTextCase{"Markup",
                            {"<b>Fett</b> & Co", "<i>Kursiv</i>", TagKind::Id3v2},
                            true,
                            "<b>Fett</b> & Co - <i>Kursiv</i>"}),
    [](const ::testing::TestParamInfo<WrongAnswerTextCase>& info) { return info.param.name; });

TEST_F(AnswerCheckTest, WrongAnswerNamesThePathWhenTheTagsCannotBeRead) {
    const std::string played =
        fx.song("Verschwunden.mp3", {.hz = 880.0}, {"Autor", "Titel", TagKind::Id3v2});
    songs.push_back(played);
    fx.writeIndex(songs);
    startRound({1, 4, 2}, 2);
    QTest::mouseClick(control<QCheckBox>(fx.form, "chkID3"), Qt::LeftButton);
    // mp1 reads the tags at the first ask; by then the file is gone.
    std::filesystem::remove(played);
    fx.clickAnswer(1);
    ASSERT_EQ(fx.boxes.shown.size(), 1U);
    EXPECT_EQ(fx.boxes.shown.front().text, wrongAnswerBoxText(QString::fromStdString(played)));
}

TEST_F(AnswerCheckTest, WrongAnswerShowsMarkupInThePathLiterally) {
    const std::string played = fx.song("<b>Fett &amp; Söhne.mp3", {.hz = 880.0});
    songs.push_back(played);
    fx.writeIndex(songs);
    startRound({1, 4, 2}, 2);
    fx.clickAnswer(3);
    ASSERT_EQ(fx.boxes.shown.size(), 1U);
    EXPECT_EQ(fx.boxes.shown.front().text, wrongAnswerBoxText(QString::fromStdString(played)));
}

// The tip disables one wrong answer: the first of cmd(2), cmd(3), cmd(1) not carrying the played
// path, or none when all three carry it.
struct TipCase {
    const char* name;
    std::vector<int> indexSongs;  // the index's lines, as songs 0..2
    std::array<int, 3> lines;
    int played;
    int disabled;  // 0: none
};

class TipTest : public AnswerCheckTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(TipTest, DisablesOneWrongAnswerOnly) {
    const TipCase& c = GetParam();
    std::vector<std::string> lines;
    for (const int song : c.indexSongs) {
        lines.push_back(songs.at(song));
    }
    fx.writeIndex(lines);
    scriptRound(fx.random, static_cast<int>(lines.size()), c.lines, c.played);
    fx.clickRechts();
    ASSERT_EQ(fx.mp1.fileName(), fx.state().titel(c.played));
    const Counters before = counters(fx);

    // A second click in the same round changes nothing.
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(control<QPushButton>(fx.form, "cmdTipp"), Qt::LeftButton);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(answerButton(fx.form, k)->isEnabled(), k != c.disabled)
                << "click " << click << " cmd " << k;
        }
        EXPECT_TRUE(control<QPushButton>(fx.form, "cmdTipp")->isVisible());
        EXPECT_TRUE(control<QPushButton>(fx.form, "cmdTipp")->isEnabled());
        EXPECT_EQ(counters(fx).right, before.right);
        EXPECT_EQ(counters(fx).wrong, before.wrong);
    }
    EXPECT_EQ(fx.random.draws, 4);  // no round ran
    EXPECT_TRUE(fx.boxes.shown.empty());

    fx.clickRechts();
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(answerButton(fx.form, k)->isEnabled()) << "next round, cmd " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tips, TipTest,
    ::testing::Values(TipCase{"PlayedFirst", {0, 1, 2}, {1, 2, 3}, 1, 2},
                      TipCase{"PlayedSecond", {0, 1, 2}, {1, 2, 3}, 2, 3},
                      TipCase{"PlayedThird", {0, 1, 2}, {1, 2, 3}, 3, 2},
                      // Two lines of the index carry the played song.
                      TipCase{"SecondAndThirdPlayed", {0, 1, 1}, {1, 2, 3}, 2, 1},
                      TipCase{"FirstAndThirdPlayed", {0, 1}, {1, 2, 1}, 3, 2},
                      TipCase{"AllThreePlayed", {0, 0, 0}, {1, 2, 3}, 2, 0}),
    [](const ::testing::TestParamInfo<TipCase>& info) { return info.param.name; });

// Answers that read alike: a CD rip's "01 Track 01.mp3" in two album folders, or the same song on
// two records. The player names the played song by its caption, so a button that reads like the
// played one is right and the tip leaves it enabled.
struct SameCaptionSong {
    const char* name;  // relative to the fixture's folder, album folder included
    TagContent tags;
};

struct SameCaptionCase {
    const char* name;
    std::array<SameCaptionSong, 3> songs;  // index lines 1 to 3, each drawn as that candidate
    bool tagOption;
    int played;
    int clicked;
    bool right;
    int tipDisables;  // 0: none
};

class SameCaptionTest : public AnswerCheckTest,
                        public ::testing::WithParamInterface<SameCaptionCase> {
protected:
    // The three songs as index lines 1 to 3, drawn in this order, with the case's song played
    // and the captions the case asks for.
    void startCaseRound() {
        const SameCaptionCase& c = GetParam();
        songs.clear();
        double hz = 440.0;
        for (const SameCaptionSong& song : c.songs) {
            std::filesystem::create_directories((fx.folder() / song.name).parent_path());
            songs.push_back(fx.song(song.name, {.hz = hz}, song.tags));
            hz += 110.0;
        }
        fx.writeIndex(songs);
        startRound({1, 2, 3}, c.played);
        if (c.tagOption) {
            QTest::mouseClick(control<QCheckBox>(fx.form, "chkID3"), Qt::LeftButton);
            ASSERT_TRUE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
        }
    }
};

TEST_P(SameCaptionTest, AnswerReadingLikeThePlayedOneIsRight) {
    const SameCaptionCase& c = GetParam();
    startCaseRound();
    scriptRound(fx.random, 3, {1, 2, 3}, 1);  // the next round
    fx.clickAnswer(c.clicked);
    EXPECT_EQ(fx.boxes.shown.empty(), c.right);
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), c.right ? "1" : "0");
}

TEST_P(SameCaptionTest, TipLeavesEveryAnswerReadingLikeThePlayedOne) {
    const SameCaptionCase& c = GetParam();
    startCaseRound();
    QTest::mouseClick(control<QPushButton>(fx.form, "cmdTipp"), Qt::LeftButton);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(answerButton(fx.form, k)->isEnabled(), k != c.tipDisables) << "cmd " << k;
    }
}

const TagContent kSameSong{"Die Ärzte", "Schrei nach Liebe", TagKind::Id3v2};

INSTANTIATE_TEST_SUITE_P(
    Answers, SameCaptionTest,
    ::testing::Values(
        SameCaptionCase{
            "SameFileNamePlayedFirstClickedSecond",
            {{{"Album A/01 Track 01.mp3", {}}, {"Album B/01 Track 01.mp3", {}}, {"Other.mp3", {}}}},
            false,
            1,
            2,
            true,
            3},
        SameCaptionCase{
            "SameFileNamePlayedSecondClickedFirst",
            {{{"Album A/01 Track 01.mp3", {}}, {"Album B/01 Track 01.mp3", {}}, {"Other.mp3", {}}}},
            false,
            2,
            1,
            true,
            3},
        SameCaptionCase{
            "SameFileNameOtherOneClicked",
            {{{"Album A/01 Track 01.mp3", {}}, {"Other.mp3", {}}, {"Album B/01 Track 01.mp3", {}}}},
            false,
            3,
            2,
            false,
            2},
        // The tags tell the two tracks apart, so the names that read alike no longer show.
        SameCaptionCase{"SameFileNameDifferentTags",
                        {{{"Album A/01 Track 01.mp3", {"Band A", "Eins", TagKind::Id3v2}},
                          {"Album B/01 Track 01.mp3", {"Band B", "Zwei", TagKind::Id3v2}},
                          {"Other.mp3", {"Band C", "Drei", TagKind::Id3v2}}}},
                        true,
                        1,
                        2,
                        false,
                        2},
        SameCaptionCase{"SameTagsOnTwoAlbums",
                        {{{"Best of/07 Schrei nach Liebe.mp3", kSameSong},
                          {"Live/12 Schrei nach Liebe (live).mp3", kSameSong},
                          {"Other.mp3", {"Band C", "Drei", TagKind::Id3v2}}}},
                        true,
                        2,
                        1,
                        true,
                        3},
        SameCaptionCase{"SameTagsShownAsFileNames",
                        {{{"Best of/07 Schrei nach Liebe.mp3", kSameSong},
                          {"Live/12 Schrei nach Liebe (live).mp3", kSameSong},
                          {"Other.mp3", {"Band C", "Drei", TagKind::Id3v2}}}},
                        false,
                        2,
                        1,
                        false,
                        3},
        SameCaptionCase{"AllThreeReadAlike",
                        {{{"A/Lied.mp3", {}}, {"B/Lied.mp3", {}}, {"C/Lied.mp3", {}}}},
                        false,
                        3,
                        1,
                        true,
                        0}),
    [](const ::testing::TestParamInfo<SameCaptionCase>& info) { return info.param.name; });

TEST_F(AnswerCheckTest, TipWhileTheSnippetPlays) {
    scriptRound(fx.random, 3, {1, 2, 3}, 2);
    bool tipped = false;
    fx.pump.onServe = [&] {
        if (!tipped && fx.pump.passes == 3) {
            tipped = true;
            QTest::mouseClick(control<QPushButton>(fx.form, "cmdTipp"), Qt::LeftButton);
            EXPECT_FALSE(answerButton(fx.form, 3)->isEnabled());
        }
    };
    fx.clickRechts();
    EXPECT_TRUE(tipped);
    EXPECT_TRUE(answerButton(fx.form, 1)->isEnabled());
    EXPECT_TRUE(answerButton(fx.form, 2)->isEnabled());
    EXPECT_FALSE(answerButton(fx.form, 3)->isEnabled());
}

}  // namespace

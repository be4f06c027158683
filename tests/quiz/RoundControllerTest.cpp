#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "index/IndexWriter.h"
#include "quiz/NumberText.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ShownCaptions.h"
#include "tests/support/Unprivileged.h"
#include "widgets/Twips.h"

namespace {

// A round that finds nothing to play gives up after 50 restarts, once a second of them has passed.
constexpr int kPromisedRestarts = 50;

// The draw that gives line z of n lines.
double lineDraw(int z, int n) {
    return (z - 0.5) / n;
}

// Queues one round: three line numbers of n lines (each unlike the one before) and the choice r.
void scriptRound(ScriptedRandom& random, int n, std::vector<int> lines, double r) {
    for (const int z : lines) {
        random.queue.push_back(lineDraw(z, n));
    }
    random.queue.push_back(r);
}

class RoundControllerTest : public ::testing::Test {
protected:
    // Three songs of distinct pitch, in the index in this order.
    void writeThreeSongs() {
        songs = {fx.song("Erster.mp3", {.hz = 440.0}), fx.song("Zweiter.mp3", {.hz = 660.0}),
                 fx.song("Dritter.mp3", {.hz = 990.0})};
        fx.writeIndex(songs);
    }

    GameFixture fx;
    std::vector<std::string> songs;
};

TEST_F(RoundControllerTest, FirstClickWithoutIndexOpensTheChooserAndStartsNoRound) {
    // Something sounds before the click, so the click's halt can be heard.
    const std::string song = fx.song("Vorher.mp3", {.hz = 440.0, .seconds = 20.0});
    fx.mp1.setFileName(song);
    fx.mp1.play();
    std::optional<Pointer> pointerInChooser;
    fx.onFolderChooser = [&] { pointerInChooser = fx.form.mousePointer(); };

    fx.clickRechts();

    EXPECT_EQ(fx.folderChooserCalls, 1);
    EXPECT_TRUE(pointerInChooser == Pointer::Default);
    EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
    EXPECT_FALSE(control<QPushButton>(fx.form, "cmdInfo")->isVisible());
    EXPECT_EQ(control<QLabel>(fx.form, "lblOben")->text(), QString());
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("-1"));
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QStringLiteral("0"));
    EXPECT_FALSE(answerButton(fx.form, 1)->isVisible());
    EXPECT_EQ(control<QPushButton>(fx.form, "cmdRechts")->text(), QStringLiteral("&Weiter >"));
    EXPECT_TRUE(fx.boxes.shown.empty());
    const std::size_t framesAfterClick = fx.mp1Output->framesRecorded();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fx.mp1Output->framesRecorded(), framesAfterClick) << "mp1 was not halted";
}

TEST_F(RoundControllerTest, EmptyIndexIsDeletedAndTheChooserOpensInTheSameClick) {
    fx.writeIndexBytes("");

    fx.clickRechts();

    EXPECT_FALSE(std::filesystem::exists(fx.indexPath()));
    EXPECT_EQ(fx.folderChooserCalls, 1);
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("-1"));
    EXPECT_TRUE(fx.boxes.shown.empty());
}

TEST_F(RoundControllerTest, RoundAfterTheChooserBuiltTheIndex) {
    fx.onFolderChooser = [&] { writeThreeSongs(); };
    fx.clickRechts();
    ASSERT_EQ(fx.folderChooserCalls, 1);
    EXPECT_FALSE(answerButton(fx.form, 1)->isVisible());

    scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
    fx.clickRechts();

    EXPECT_EQ(fx.folderChooserCalls, 1);
    EXPECT_TRUE(answerButton(fx.form, 1)->isVisible());
    EXPECT_EQ(fx.mp1.fileName(), songs[0]);
}

TEST_F(RoundControllerTest, RoundShowsTheQuizScreenAndPlaysTheChosenSong) {
    writeThreeSongs();
    scriptRound(fx.random, 3, {3, 1, 2}, 0.2);
    // Hold the wait until a good stretch of the snippet has been heard.
    fx.clock.step = 0.0;
    fx.pump.realWait = true;
    fx.pump.onServe = [&] {
        if (fx.mp1Output->framesRecorded() >= 22050) {
            fx.clock.now += 100.0;
        }
    };

    fx.clickRechts();

    FrmMain& form = fx.form;
    EXPECT_EQ(fx.state().titel(1), songs[2]);
    EXPECT_EQ(fx.state().titel(2), songs[0]);
    EXPECT_EQ(fx.state().titel(3), songs[1]);
    EXPECT_EQ(fx.mp1.fileName(), songs[2]);
    EXPECT_EQ(shownCaptions(form), (std::vector<QString>{"Dritter", "Erster", "Zweiter"}));
    EXPECT_EQ(control<QLabel>(form, "lblHead")->text(), QStringLiteral("Welches Stück hörst du?"));
    EXPECT_EQ(control<QLabel>(form, "lblUnten")->text(),
              QStringLiteral("Bitte klicke auf die Schaltfläche des richtigen Songs!"));
    EXPECT_EQ(control<QLabel>(form, "lblUnten")->y(), twips(2723));
    EXPECT_EQ(control<QLabel>(form, "lblOben")->text(), QString());
    EXPECT_EQ(control<QPushButton>(form, "cmdLinks")->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(control<QPushButton>(form, "cmdRechts")->text(), QStringLiteral("&Nächstes >"));
    for (QWidget* shown : std::vector<QWidget*>{
             answerButton(form, 1), answerButton(form, 2), answerButton(form, 3),
             control<QFrame>(form, "fraTipp"), control<QPushButton>(form, "cmdTipp"),
             control<QGroupBox>(form, "fraSchumm"), control<QScrollBar>(form, "VScroll1"),
             control<QLineEdit>(form, "txtSek"), control<QLabel>(form, "lblSek"),
             control<QLabel>(form, "lblRichtig"), control<QLabel>(form, "lblFalsch"),
             control<QCheckBox>(form, "chkID3"), control<QLabel>(form, "lblR"),
             control<QLabel>(form, "lblF")}) {
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    }
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(answerButton(form, k)->isEnabled());
    }
    EXPECT_FALSE(control<QPushButton>(form, "cmdInfo")->isVisible());
    EXPECT_EQ(control<QLabel>(form, "lblF")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLabel>(form, "lblR")->text(), QStringLiteral("0"));
    EXPECT_EQ(form.mousePointer(), Pointer::Default);
    EXPECT_EQ(fx.rounds().handlerDepth(), 0);

    const CaptureOutput::Recording heard = fx.mp1Output->recording();
    ASSERT_GE(fx.mp1Output->framesRecorded(), 22050u);
    EXPECT_NEAR(dominantFrequencyHz(heard, 4410, 8820), 990.0, 15.0);
    EXPECT_EQ(fx.id3Output->framesRecorded(), 0u);
}

TEST_F(RoundControllerTest, EveryRoundLeftWithNaechstesCountsAsWrong) {
    writeThreeSongs();
    for (const char* wrong : {"0", "1", "2", "3"}) {
        scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
        fx.clickRechts();
        EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QString::fromLatin1(wrong));
        EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QStringLiteral("0"));
    }
}

TEST_F(RoundControllerTest, ChoiceNumberPicksThePlayedCandidateByTheWrittenBounds) {
    writeThreeSongs();
    const struct {
        double r;
        int played;
    } cases[] = {{0.0, 1}, {0.3333, 1}, {0.33331, 2}, {0.6666, 2}, {0.6667, 3}, {0.9999, 3}};
    for (const auto& c : cases) {
        scriptRound(fx.random, 3, {1, 2, 3}, c.r);
        fx.clickRechts();
        EXPECT_EQ(fx.playedIndex(), c.played) << "r = " << c.r;
    }
}

TEST_F(RoundControllerTest, CaptionsOfNamesWithDotsAmpersandsAndNoSeparator) {
    const std::string played = fx.song("Live.at.the.Club.mp3", {.hz = 440.0});
    const std::string ampersand = (fx.folder() / "Simon & Garfunkel.mp3").string();
    const std::string noSeparator = "Ohne Trenner.mp3";
    const std::string other = (fx.folder() / "Anderer.mp3").string();
    fx.writeIndex({played, ampersand, noSeparator, other});

    // First round: cmd(3) names a candidate without separator and keeps its caption at start.
    scriptRound(fx.random, 4, {1, 2, 3}, 0.1);
    fx.clickRechts();
    EXPECT_EQ(shownCaptions(fx.form),
              (std::vector<QString>{"Live.at.the.Club", "Simon & Garfunkel", ""}));

    // Later rounds keep the caption of the round before.
    scriptRound(fx.random, 4, {1, 3, 4}, 0.1);
    fx.clickRechts();
    EXPECT_EQ(shownCaptions(fx.form),
              (std::vector<QString>{"Live.at.the.Club", "Simon & Garfunkel", "Anderer"}));
}

TEST_F(RoundControllerTest, CaptionRefreshChangesOnlyTheCaptions) {
    writeThreeSongs();
    scriptRound(fx.random, 3, {1, 2, 3}, 0.5);
    fx.clickRechts();
    for (int k = 1; k <= 3; ++k) {
        answerButton(fx.form, k)->setText(QStringLiteral("alt"));
    }
    const int draws = fx.random.draws;
    const long passes = fx.pump.passes;
    const std::size_t frames = fx.mp1Output->framesRecorded();

    fx.state().setId3click(true);
    fx.rounds().cmdRechtsClick();

    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"Erster", "Zweiter", "Dritter"}));
    EXPECT_FALSE(fx.state().id3click());
    EXPECT_EQ(fx.random.draws, draws);
    EXPECT_EQ(fx.pump.passes, passes) << "a refresh has no wait";
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QStringLiteral("0"));
    EXPECT_EQ(fx.mp1.fileName(), songs[1]);
    EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fx.mp1Output->framesRecorded(), frames) << "a refresh played mp1";
}

TEST_F(RoundControllerTest, SnippetLengthComesFromTheFieldOrElseTheSpinner) {
    writeThreeSongs();
    // Every clock reading is a quarter second on: a wait of sek seconds makes 4 * sek passes.
    const struct {
        QLocale locale;
        int spinner;
        QString field;
        long passes;
    } cases[] = {
        {QLocale::c(), 4, "0", 1},  // no time at all: one pass
        {QLocale::c(), 4, "2", 8},
        {QLocale(QLocale::German), 4, "3,5", 16},  // 3.5 rounds to 4
        {QLocale(QLocale::German), 4, "2,5", 8},   // 2.5 rounds to 2
        {QLocale::c(), 7, "", 28},                 // an empty field plays the spinner's value
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        control<QScrollBar>(fx.form, "VScroll1")->setValue(c.spinner);
        control<QLineEdit>(fx.form, "txtSek")->setText(c.field);
        const long before = fx.pump.passes;
        scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
        fx.clickRechts();
        EXPECT_EQ(fx.pump.passes - before, c.passes) << c.field.toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(RoundControllerTest, HeldCheatButtonKeepsTheWaitGoingUntilSekAfterItsRelease) {
    writeThreeSongs();
    const struct {
        const char* held;
        std::function<void(bool)> hold;
    } cases[] = {
        {"down", [&](bool on) { fx.state().setDown(on); }},
        {"rate", [&](bool on) { fx.mp1.setRate(on ? 2.0 : 1.0); }},
    };
    for (const auto& c : cases) {
        long pass = 0;
        fx.pump.onServe = [&] { c.hold(++pass <= 40); };  // held through pass 40, far past 4 s
        scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
        fx.clickRechts();
        // Pass 41 serves the release, the last moment the button was held: 4 s more are 16
        // readings, the first on pass 41.
        EXPECT_EQ(pass, 41 + 15) << c.held;
        fx.pump.onServe = nullptr;
    }
}

TEST_F(RoundControllerTest, MissingSongMakesTheRoundStartOverWithNewCandidates) {
    const std::string gone = (fx.folder() / "Geloescht.mp3").string();
    songs = {gone, fx.song("A.mp3", {.hz = 440.0}), fx.song("B.mp3", {.hz = 660.0}),
             fx.song("C.mp3", {.hz = 990.0})};
    fx.writeIndex(songs);
    scriptRound(fx.random, 4, {1, 2, 3}, 0.1);  // plays line 1, which is not on disk
    // The first draw after the restart repeats line 3, the last one drawn, and is drawn again.
    scriptRound(fx.random, 4, {3, 2, 3, 4}, 0.1);

    fx.clickRechts();

    EXPECT_EQ(fx.random.draws, 9);
    EXPECT_EQ(fx.state().titel(1), songs[1]);
    EXPECT_EQ(fx.state().titel(2), songs[2]);
    EXPECT_EQ(fx.state().titel(3), songs[3]);
    EXPECT_EQ(fx.mp1.fileName(), songs[1]);
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));
    EXPECT_TRUE(fx.boxes.shown.empty());
}

TEST_F(RoundControllerTest, EachRoundOpensOnlyThePlayedSongOnce) {
    writeThreeSongs();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        fx.mp1Opens.clear();
        fx.clickRechts();
        ASSERT_NE(fx.playedIndex(), 0);
        const std::map<std::string, int> played{{fx.mp1.fileName(), 1}};
        EXPECT_EQ(fx.mp1Opens, played);
    }
}

TEST_F(RoundControllerTest, BrokenUnplayedCandidateLetsTheRoundStand) {
    const std::string broken = (fx.folder() / "Kaputt.mp3").string();
    std::ofstream(broken, std::ios::binary) << "kein Ton, nur Text";
    songs = {broken, fx.song("A.mp3", {.hz = 440.0}), fx.song("B.mp3", {.hz = 660.0})};
    fx.writeIndex(songs);
    scriptRound(fx.random, 3, {1, 2, 3}, 0.5);  // line 1 is a candidate, line 2 plays

    fx.clickRechts();

    EXPECT_EQ(fx.random.draws, 4);
    EXPECT_EQ(fx.state().titel(1), broken);
    EXPECT_EQ(fx.mp1.fileName(), songs[1]);
    EXPECT_EQ(fx.mp1Opens.count(broken), 0U);
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));
    EXPECT_TRUE(fx.boxes.shown.empty());
}

// Songs under .mp3 names that hold other formats play in their rounds like MP3s, one round each,
// with their tag text on the buttons; none makes its round start over.
TEST_F(RoundControllerTest, SongsOfOtherFormatsUnderMp3NamesPlayInTheirRounds) {
    struct Other {
        const char* name;
        SoundFileKind kind;
        int sampleRate;
        double hz;
    };
    const std::vector<Other> others = {{"Wave.mp3", SoundFileKind::Wav, 44100, 440.0},
                                       {"Flac.mp3", SoundFileKind::Flac, 44100, 550.0},
                                       {"Vorbis.MP3", SoundFileKind::OggVorbis, 32000, 660.0},
                                       {"Opus.mp3", SoundFileKind::OggOpus, 48000, 770.0},
                                       {"M4a.mp3", SoundFileKind::AacM4a, 44100, 880.0},
                                       {"Adts.mp3", SoundFileKind::AdtsAac, 48000, 990.0},
                                       {"Alac.mp3", SoundFileKind::AlacM4a, 44100, 1100.0},
                                       {"Wma.mp3", SoundFileKind::Wma, 44100, 1210.0},
                                       {"Kette.mp3", SoundFileKind::ChainedOgg, 44100, 1320.0}};
    const auto n = static_cast<int>(others.size());
    std::vector<QString> tagTexts;
    for (const Other& o : others) {
        songs.push_back(fx.song(o.name, o.kind,
                                {.hz = o.hz, .seconds = 1.0, .sampleRate = o.sampleRate},
                                std::string("Interpret ") + o.name, "Titel"));
        tagTexts.push_back(QStringLiteral("Interpret %1 - Titel").arg(o.name));
    }
    fx.writeIndex(songs);
    control<QCheckBox>(fx.form, "chkID3")->setChecked(true);
    fx.clock.step = 0.0;
    fx.pump.realWait = true;
    fx.pump.onServe = [&] {
        if (fx.mp1Output->framesRecorded() >= 8000) {
            fx.clock.now += 100.0;
        }
    };
    // A song that does not play makes the round start over; time passing with the draws lets
    // the restarts give up instead of going on for ever.
    fx.random.onDraw = [&] { fx.clock.now += 0.1; };
    // Round k plays line k, the first candidate; each round's first line differs from the last
    // line drawn before it.
    std::vector<std::vector<int>> lines;
    for (int k = 0; k < n; ++k) {
        lines.push_back({k + 1, (k + 1) % n + 1, (k + 2) % n + 1});
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(others[k].name);
        scriptRound(fx.random, n, lines[k], 0.1);
        fx.mp1Output->clearRecording();

        fx.clickRechts();

        EXPECT_EQ(fx.random.draws, static_cast<int>(4 * (k + 1)));
        EXPECT_EQ(fx.mp1Output->recording().sampleRate, others[k].sampleRate);
        EXPECT_EQ(fx.mp1.fileName(), songs[k]);
        const auto line = [&](int i) {
            return tagTexts[static_cast<std::size_t>(lines[k][i] - 1)];
        };
        EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{line(0), line(1), line(2)}));
        const CaptureOutput::Recording heard = fx.mp1Output->recording();
        ASSERT_GE(fx.mp1Output->framesRecorded(), 8000u);
        EXPECT_NEAR(dominantFrequencyHz(heard, 0, 8000), others[k].hz, 10.0);
    }
    EXPECT_TRUE(fx.boxes.shown.empty());
}

// The screen a click starts from when no line of the index names a song that plays.
enum class Before { Welcome, SearchDone, Quiz };

struct GiveUpCase {
    const char* name;
    Before screen;
};

// What the player sees of the screen and what the answer check relies on.
struct ScreenState {
    QString head, oben, unten, links;
    std::vector<bool> shown;  // cmdInfo, cmd(1) to cmd(3), cmdTipp
    std::vector<QString> answerCaptions;
    std::vector<std::string> titel;
    QString right, wrong;

    ScreenState(const FrmMain& form, const RoundState& state)
        : head(control<QLabel>(form, "lblHead")->text()),
          oben(control<QLabel>(form, "lblOben")->text()),
          unten(control<QLabel>(form, "lblUnten")->text()),
          links(control<QPushButton>(form, "cmdLinks")->text()),
          shown{control<QPushButton>(form, "cmdInfo")->isVisible(),
                answerButton(form, 1)->isVisible(), answerButton(form, 2)->isVisible(),
                answerButton(form, 3)->isVisible(),
                control<QPushButton>(form, "cmdTipp")->isVisible()},
          answerCaptions(shownCaptions(form)),
          titel{state.titel(1), state.titel(2), state.titel(3)},
          right(control<QLabel>(form, "lblR")->text()),
          wrong(control<QLabel>(form, "lblF")->text()) {}
    bool operator==(const ScreenState&) const = default;
};

class GiveUpTest : public RoundControllerTest, public ::testing::WithParamInterface<GiveUpCase> {
protected:
    // Brings the window to the case's screen, with an index whose lines all name missing files.
    void reachScreen() {
        switch (GetParam().screen) {
            case Before::Welcome:
                fx.writeIndex(missing);
                break;
            case Before::SearchDone:
                fx.onFolderChooser = [&] {
                    fx.writeIndex(missing);
                    fx.form.showSearchDoneScreen();
                };
                fx.clickRechts();
                fx.onFolderChooser = nullptr;
                break;
            case Before::Quiz:
                writeThreeSongs();
                scriptRound(fx.random, 3, {1, 2, 3}, 0.5);
                fx.clickRechts();
                for (const std::string& song : songs) {
                    std::filesystem::remove(song);
                }
                break;
        }
    }

    std::vector<std::string> missing{(fx.folder() / "weg1.mp3").string(),
                                     (fx.folder() / "weg2.mp3").string(),
                                     (fx.folder() / "weg3.mp3").string()};
};

TEST_P(GiveUpTest, RestartsStopAfterFiftyAndLeaveTheScreenOfBefore) {
    reachScreen();
    const ScreenState before(fx.form, fx.state());
    const int choosers = fx.folderChooserCalls;
    const long passes = fx.pump.passes;
    const int draws = fx.random.draws;
    for (int attempt = 0; attempt < 60; ++attempt) {
        scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
    }
    std::optional<ScreenState> behindTheBox;
    fx.boxes.whileOpen = [&](const RecordingMessageBoxes::Shown&) {
        behindTheBox.emplace(fx.form, fx.state());
    };

    fx.clickRechts();

    EXPECT_EQ(fx.random.draws - draws, (1 + kPromisedRestarts) * 4);
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    const RecordingMessageBoxes::Shown& box = fx.boxes.shown[0];
    EXPECT_EQ(box.style, BoxStyle::Warning);
    EXPECT_EQ(box.owner, &fx.form);
    EXPECT_EQ(box.title, QStringLiteral("Keine spielbaren Titel"));
    // The player learns which file to delete: the index by its full path.
    EXPECT_EQ(box.text,
              QStringLiteral("Keiner der aufgelisteten Titel konnte abgespielt werden.\r\n\r\n"
                             "Wenn du die Datei\r\n%1\r\nlöschst, beginnt beim nächsten Klick "
                             "eine neue Suche.")
                  .arg(QString::fromStdString(fx.indexPath().string())));
    EXPECT_TRUE(behindTheBox == before) << "the box showed over a half-built round";
    EXPECT_TRUE(ScreenState(fx.form, fx.state()) == before);
    EXPECT_EQ(fx.mp1.fileName(), std::string());
    EXPECT_EQ(fx.folderChooserCalls, choosers);
    EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
    EXPECT_EQ(fx.pump.passes, passes);

    // The buttons of a round shown before name songs that are gone: no answer is checked.
    for (int k = 1; k <= 3; ++k) {
        if (answerButton(fx.form, k)->isVisible()) {
            fx.clickAnswer(k);
        }
    }
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(ScreenState(fx.form, fx.state()) == before);

    // A song added to the index: the next click tries again from the start and plays it.
    const std::string added = fx.song("Neu.mp3", {.hz = 440.0});
    std::vector<std::string> lines = missing;
    lines.push_back(added);
    fx.writeIndex(lines);
    fx.random.queue.clear();
    scriptRound(fx.random, 4, {4, 1, 2}, 0.1);
    fx.clickRechts();

    EXPECT_EQ(fx.mp1.fileName(), added);
    EXPECT_TRUE(answerButton(fx.form, 1)->isVisible());
    EXPECT_EQ(answerButton(fx.form, 1)->text(), QStringLiteral("Neu"));
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), plainDecimal(before.wrong.toDouble() + 1));
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Screens, GiveUpTest,
                         ::testing::Values(GiveUpCase{"Welcome", Before::Welcome},
                                           GiveUpCase{"SearchDone", Before::SearchDone},
                                           GiveUpCase{"Quiz", Before::Quiz}),
                         [](const ::testing::TestParamInfo<GiveUpCase>& info) {
                             return info.param.name;
                         });

struct UnreadableIndexCase {
    const char* name;
    bool duringTheGame;  // the index goes bad after a round, or is so at the first click
    bool asNobody;       // root could read it
    const char* reason;
};

class UnreadableIndexRoundTest : public RoundControllerTest,
                                 public ::testing::WithParamInterface<UnreadableIndexCase> {};

// No restart can read an index that is a folder or that the player may not read: the click
// gives at once a box that names the file and the reason, and leaves the screen of before.
TEST_P(UnreadableIndexRoundTest, BoxNamesTheIndexAndTheReasonAtOnce) {
    writeThreeSongs();
    if (GetParam().duringTheGame) {
        scriptRound(fx.random, 3, {1, 2, 3}, 0.5);
        fx.clickRechts();
        ASSERT_EQ(fx.mp1.fileName(), songs[1]);
        std::filesystem::remove(fx.indexPath());
        std::filesystem::create_directory(fx.indexPath());
    } else {
        namespace fs = std::filesystem;
        fs::permissions(fx.folder(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(fx.indexPath(), fs::perms::owner_write);
    }
    scriptRound(fx.random, 3, {1, 2, 3}, 0.5);

    const auto step = [&] {
        const ScreenState before(fx.form, fx.state());
        const int draws = fx.random.draws;

        fx.clickRechts();

        ASSERT_EQ(fx.boxes.shown.size(), 1u);
        const RecordingMessageBoxes::Shown& box = fx.boxes.shown[0];
        EXPECT_EQ(box.style, BoxStyle::Warning);
        EXPECT_EQ(box.owner, &fx.form);
        EXPECT_EQ(box.title, QStringLiteral("Liste nicht lesbar"));
        EXPECT_EQ(box.text,
                  QStringLiteral("Die Liste der Songs kann nicht gelesen werden:\r\n%1\r\n\r\n"
                                 "Grund: %2\r\n\r\nWenn du sie entfernst, beginnt beim "
                                 "nächsten Klick eine neue Suche.")
                      .arg(QString::fromStdString(fx.indexPath().string()),
                           QString::fromUtf8(GetParam().reason)));
        EXPECT_EQ(fx.random.draws, draws) << "the round started over";
        EXPECT_TRUE(ScreenState(fx.form, fx.state()) == before);
        EXPECT_EQ(fx.mp1.fileName(), std::string());
        EXPECT_EQ(fx.folderChooserCalls, 0);
        EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
    };
    if (GetParam().asNobody) {
        runUnprivileged(step);
        return;
    }
    step();

    // A readable index again: the next click plays.
    std::filesystem::remove(fx.indexPath());
    fx.writeIndex(songs);
    fx.clickRechts();
    EXPECT_EQ(fx.mp1.fileName(), songs[1]);
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableIndexRoundTest,
                         ::testing::Values(UnreadableIndexCase{"FolderInPlaceDuringTheGame", true,
                                                               false, "Ist ein Verzeichnis"},
                                           UnreadableIndexCase{"NoRightToReadAtTheFirstClick",
                                                               false, true, "Keine Berechtigung"}),
                         [](const ::testing::TestParamInfo<UnreadableIndexCase>& info) {
                             return info.param.name;
                         });

// An empty index that the game may not delete (the folder is not the player's to change) is
// named with its reason at once, not after a second of restarts as a list of unplayable songs;
// an Escape pressed before the box comes is served, not swallowed by the box.
TEST_F(RoundControllerTest, EmptyIndexThatCannotBeDeletedIsNamedAtOnce) {
    namespace fs = std::filesystem;
    fx.writeIndexBytes("");
    fs::permissions(fx.folder(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(fx.indexPath(), fs::perms::all);

    runUnprivileged([&] {
        const ScreenState before(fx.form, fx.state());
        std::optional<int> exitsBehindTheBox;
        fx.boxes.whileOpen = [&](const RecordingMessageBoxes::Shown&) {
            exitsBehindTheBox = fx.exitCalls;
        };
        QCoreApplication::postEvent(
            control<QPushButton>(fx.form, "cmdRechts"),
            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));

        fx.clickRechts();

        ASSERT_EQ(fx.boxes.shown.size(), 1u);
        const RecordingMessageBoxes::Shown& box = fx.boxes.shown[0];
        EXPECT_EQ(box.style, BoxStyle::Warning);
        EXPECT_EQ(box.title, QStringLiteral("Liste nicht löschbar"));
        EXPECT_EQ(box.text,
                  QStringLiteral("Die Liste der Songs ist leer, das Spiel darf sie aber nicht "
                                 "löschen:\r\n%1\r\n\r\nGrund: Keine Berechtigung\r\n\r\n"
                                 "Bitte lösche sie selbst oder starte das Spiel in einem Ordner, "
                                 "in dem es schreiben darf; dann beginnt beim nächsten Klick eine "
                                 "neue Suche.")
                      .arg(QString::fromStdString(fx.indexPath().string())));
        EXPECT_EQ(exitsBehindTheBox, 1) << "the Escape pressed before the box was lost";
        EXPECT_TRUE(ScreenState(fx.form, fx.state()) == before);
        EXPECT_EQ(fx.folderChooserCalls, 0);
        EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
        EXPECT_TRUE(fs::exists(fx.indexPath()));
    });
}

// An empty index that a listing is still writing is not deleted (its lines would go into a file
// nobody finds): the player is asked to wait, and a click once it holds lines plays from them.
TEST_F(RoundControllerTest, EmptyIndexThatAListingWritesIsKept) {
    const std::vector<std::string> written = {fx.song("A.mp3", {.hz = 440.0}),
                                              fx.song("B.mp3", {.hz = 550.0}),
                                              fx.song("C.mp3", {.hz = 660.0})};
    IndexWriter listing(fx.indexPath(), IndexWriter::Flushing::byCaller);

    fx.clickRechts();

    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].title, QStringLiteral("Liste wird noch angelegt"));
    EXPECT_EQ(fx.boxes.shown[0].text,
              QStringLiteral("Die Liste der Songs wird gerade angelegt und enthält noch keine "
                             "Titel:\r\n%1\r\n\r\nBitte warte einen Moment und klicke dann "
                             "erneut auf 'Weiter'.")
                  .arg(QString::fromStdString(fx.indexPath().string())));
    EXPECT_EQ(fx.folderChooserCalls, 0);
    EXPECT_TRUE(std::filesystem::exists(fx.indexPath()));

    listing.writeLines(written[0] + "\r\n" + written[1] + "\r\n" + written[2] + "\r\n");
    ASSERT_EQ(listing.close(), std::error_code());
    scriptRound(fx.random, 3, {1, 2, 3}, 0.5);
    fx.clickRechts();
    EXPECT_EQ(fx.mp1.fileName(), written[1]);
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
}

TEST_F(RoundControllerTest, RestartsGoOnForASecondBeforeGivingUp) {
    fx.writeIndex({(fx.folder() / "weg1.mp3").string(), (fx.folder() / "weg2.mp3").string(),
                   (fx.folder() / "weg3.mp3").string()});
    // Restarts that take 1/64 s each: the bound of 50 is reached before the second is over.
    fx.clock.step = 1.0 / 64;
    constexpr int kRestartsInASecond = 64;
    static_assert(kRestartsInASecond > kPromisedRestarts);
    for (int attempt = 0; attempt < 70; ++attempt) {
        scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
    }

    fx.clickRechts();

    EXPECT_EQ(fx.random.draws, (1 + kRestartsInASecond) * 4);
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
}

// An index of one song among empty lines: every round plays the song, also when an empty line is
// drawn as the played candidate again and again.
struct EmptyLinesCase {
    const char* name;
    int emptyLines;
    bool scripted;  // else the draws come by chance
};

class EmptyLinesTest : public RoundControllerTest,
                       public ::testing::WithParamInterface<EmptyLinesCase> {};

TEST_P(EmptyLinesTest, EveryRoundPlaysTheSong) {
    const EmptyLinesCase& c = GetParam();
    const std::string song = fx.song("Einziger.mp3", {.hz = 440.0});
    std::vector<std::string> lines(1 + c.emptyLines);
    lines[0] = song;
    fx.writeIndex(lines);
    const int n = static_cast<int>(lines.size());
    constexpr double kChoice[] = {0.1, 0.5, 0.9};  // plays candidate 1, 2, 3
    // Restarts are quick: the clock stands while a round is set up and moves on once it is heard.
    fx.clock.step = 0.0;

    for (int round = 0; round < 10; ++round) {
        if (c.scripted) {
            // The first try plays an empty line, candidate 1, 2 or 3 by turns; the second the song.
            scriptRound(fx.random, n, {2, 3, 4}, kChoice[round % 3]);
            scriptRound(fx.random, n, {5, 1, 6}, 0.5);
        }
        fx.mp1Output->clearRecording();
        std::optional<bool> heard;
        fx.pump.onServe = [&] {
            if (!heard) {
                heard = fx.mp1Output->waitForFrames(4410, std::chrono::seconds(10));
                fx.clock.now += 100.0;
            }
        };

        fx.clickRechts();

        EXPECT_EQ(fx.mp1.fileName(), song) << "round " << round;
        ASSERT_TRUE(heard.value_or(false)) << "round " << round << " was silent";
        EXPECT_NEAR(dominantFrequencyHz(fx.mp1Output->recording(), 0, 4410), 440.0, 15.0);
        EXPECT_EQ(answerButton(fx.form, fx.playedIndex())->text(), QStringLiteral("Einziger"));
    }
    if (c.scripted) {
        EXPECT_EQ(fx.random.draws, 10 * 8);
    }
    EXPECT_TRUE(fx.boxes.shown.empty());
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("9"));
}

INSTANTIATE_TEST_SUITE_P(Indexes, EmptyLinesTest,
                         ::testing::Values(EmptyLinesCase{"EmptyLineDrawnFirst", 9, true},
                                           EmptyLinesCase{"ManyByChance", 30, false}),
                         [](const ::testing::TestParamInfo<EmptyLinesCase>& info) {
                             return info.param.name;
                         });

// How a round can be asked for while a snippet plays.
enum class Request { RightAnswer, WrongAnswer, Rechts, Enter };

class RoundDuringSnippetTest : public RoundControllerTest,
                               public ::testing::WithParamInterface<Request> {
protected:
    void request() {
        switch (GetParam()) {
            case Request::RightAnswer:
                fx.clickAnswer(fx.playedIndex());
                break;
            case Request::WrongAnswer:
                fx.clickAnswer(fx.playedIndex() == 1 ? 2 : 1);
                break;
            case Request::Rechts:
                fx.clickRechts();
                break;
            case Request::Enter:
                QTest::keyClick(&fx.form, Qt::Key_Return);
                break;
        }
    }
};

TEST_P(RoundDuringSnippetTest, EndsTheWaitAndStartsTheNextRoundWithoutNesting) {
    writeThreeSongs();
    scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
    scriptRound(fx.random, 3, {2, 3, 1}, 0.5);
    std::vector<long> passesPerRound;
    std::vector<int> depths;
    std::string lastPlayed;
    fx.pump.onServe = [&] {
        depths.push_back(fx.rounds().handlerDepth());
        if (fx.mp1.fileName() != lastPlayed) {
            lastPlayed = fx.mp1.fileName();
            passesPerRound.push_back(0);
        }
        if (++passesPerRound.back() == 3 && passesPerRound.size() == 1) {
            request();
        }
    };

    fx.clickRechts();

    // Round 1 ended at its third pass; round 2 ran its 16 in full.
    EXPECT_EQ(passesPerRound, (std::vector<long>{3, 16}));
    EXPECT_EQ(depths, std::vector<int>(19, 1));
    EXPECT_EQ(fx.mp1.fileName(), songs[2]);  // round 2 plays titel(2), line 3
    EXPECT_EQ(fx.rounds().handlerDepth(), 0);
}

std::string requestName(const ::testing::TestParamInfo<Request>& info) {
    const char* const names[] = {"RightAnswer", "WrongAnswer", "Rechts", "Enter"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Requests, RoundDuringSnippetTest,
                         ::testing::Values(Request::RightAnswer, Request::WrongAnswer,
                                           Request::Rechts, Request::Enter),
                         requestName);

TEST_F(RoundControllerTest, TenThousandRoundsAnsweredDuringTheirSnippetNeverNest) {
    writeThreeSongs();
    constexpr int kRounds = 10000;
    int answered = 0;
    int deepest = 0;
    fx.pump.onServe = [&] {
        deepest = std::max(deepest, fx.rounds().handlerDepth());
        if (answered < kRounds) {
            ++answered;
            answerButton(fx.form, fx.playedIndex())->click();
        }
    };

    fx.clickRechts();

    EXPECT_EQ(answered, kRounds);
    EXPECT_EQ(deepest, 1);
    // Every answer was right: all rounds but the last, which ran out, count as right.
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QString::number(kRounds));
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ShownCaptions.h"

namespace {

const QString kFailureTitle = QStringLiteral("Fehler beim Lesen des ID3-Tags");
const QString kFailureText = QStringLiteral(
    "Die auf deinem System gefundenen Windows Media - Komponenten sind nicht in der Lage, die "
    "ID3-Tags korrekt auszulesen.");

void scriptRound(ScriptedRandom& random, int n, std::vector<int> lines, double r) {
    for (const int z : lines) {
        random.queue.push_back((z - 0.5) / n);
    }
    random.queue.push_back(r);
}

// What a caption refresh must leave alone.
struct RoundState {
    std::vector<std::string> titel;
    std::string loaded;
    QString right;
    QString wrong;
    int draws;
    long passes;

    static RoundState of(const GameFixture& fx) {
        return {{fx.state().titel(1), fx.state().titel(2), fx.state().titel(3)},
                fx.mp1.fileName(),
                control<QLabel>(fx.form, "lblR")->text(),
                control<QLabel>(fx.form, "lblF")->text(),
                fx.random.draws,
                fx.pump.passes};
    }
    bool operator==(const RoundState&) const = default;
};

class TagCaptionsTest : public ::testing::Test {
protected:
    // Lines 1 to 5 of the index: both tags, author only, title only, no tags, an ampersand.
    void SetUp() override {
        fx.writeIndex({
            fx.song("Beide.mp3", {.hz = 440.0}, {"Die Ärzte", "Schrei nach Liebe", TagKind::Id3v2}),
            fx.song("NurKuenstler.mp3", {.hz = 550.0}, {"Nena", "", TagKind::Id3v2}),
            fx.song("NurTitel.mp3", {.hz = 660.0}, {"", "99 Luftballons", TagKind::Id3v1}),
            fx.song("OhneTags.mp3", {.hz = 770.0}),
            fx.song("Duo.mp3", {.hz = 880.0},
                    {"Simon & Garfunkel", "Mrs. Robinson", TagKind::Id3v2}),
        });
    }

    // A line that names no readable song: missing, or a file that is no MP3 at all.
    std::string badSong(bool missing) {
        const std::filesystem::path path = fx.folder() / "Kaputt.mp3";
        if (!missing) {
            std::ofstream(path, std::ios::binary) << "Das ist keine MP3-Datei.\r\n";
        }
        return path.string();
    }

    void expectOneFailureBox() {
        ASSERT_EQ(fx.boxes.shown.size(), 1u);
        EXPECT_EQ(fx.boxes.shown[0].owner, &fx.form);
        EXPECT_EQ(fx.boxes.shown[0].style, BoxStyle::Warning);
        EXPECT_EQ(fx.boxes.shown[0].title, kFailureTitle);
        EXPECT_EQ(fx.boxes.shown[0].text, kFailureText);
    }

    GameFixture fx;
};

TEST_F(TagCaptionsTest, ButtonsShowAuthorAndTitleOrKeepTheFileName) {
    scriptRound(fx.random, 5, {1, 2, 3}, 0.1);
    fx.clickRechts();
    ASSERT_EQ(shownCaptions(fx.form), (std::vector<QString>{"Beide", "NurKuenstler", "NurTitel"}));

    control<QCheckBox>(fx.form, "chkID3")->click();
    EXPECT_EQ(shownCaptions(fx.form),
              (std::vector<QString>{"Die Ärzte - Schrei nach Liebe", "Nena", "99 Luftballons"}));

    // A round with the option on labels its buttons with tags; a song without tags keeps its
    // file name, and tag text goes onto the button as it stands.
    scriptRound(fx.random, 5, {4, 1, 5}, 0.1);
    fx.clickRechts();
    EXPECT_EQ(shownCaptions(fx.form),
              (std::vector<QString>{"OhneTags", "Die Ärzte - Schrei nach Liebe",
                                    "Simon & Garfunkel - Mrs. Robinson"}));
    EXPECT_TRUE(fx.boxes.shown.empty());
    EXPECT_EQ(fx.id3Output->framesRecorded(), 0u) << "id3 is never played";
}

TEST_F(TagCaptionsTest, TickingAndUntickingChangeOnlyTheCaptions) {
    scriptRound(fx.random, 5, {1, 2, 3}, 0.5);
    fx.clickRechts();
    const RoundState before = RoundState::of(fx);

    control<QCheckBox>(fx.form, "chkID3")->click();
    EXPECT_EQ(shownCaptions(fx.form),
              (std::vector<QString>{"Die Ärzte - Schrei nach Liebe", "Nena", "99 Luftballons"}));
    EXPECT_TRUE(RoundState::of(fx) == before);
    EXPECT_FALSE(fx.state().id3click());
    EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);

    control<QCheckBox>(fx.form, "chkID3")->click();
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"Beide", "NurKuenstler", "NurTitel"}));
    EXPECT_TRUE(RoundState::of(fx) == before);
    EXPECT_FALSE(fx.state().id3click());
    EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
}

TEST_F(TagCaptionsTest, TickingDuringTheSnippetLeavesItSounding) {
    scriptRound(fx.random, 5, {1, 2, 3}, 0.1);
    fx.clock.step = 0.0;
    fx.pump.realWait = true;
    long pass = 0;
    std::size_t framesAtTick = 0;
    fx.pump.onServe = [&] {
        ++pass;
        if (pass == 3) {
            control<QCheckBox>(fx.form, "chkID3")->click();
            framesAtTick = fx.mp1Output->framesRecorded();
        }
        // The snippet ends once it has been heard well past the tick (or after 3 s at most).
        if (pass > 3 && (fx.mp1Output->framesRecorded() > framesAtTick + 8820 || pass > 300)) {
            fx.clock.now += 100.0;
        }
    };

    fx.clickRechts();

    EXPECT_GT(fx.mp1Output->framesRecorded(), framesAtTick + 8820) << "the refresh halted mp1";
    EXPECT_EQ(shownCaptions(fx.form),
              (std::vector<QString>{"Die Ärzte - Schrei nach Liebe", "Nena", "99 Luftballons"}));
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));
    EXPECT_FALSE(fx.state().id3click());
}

class TagFailureTest : public TagCaptionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TagFailureTest, FailureDuringARoundShowsFileNamesAndPlaysNoSnippet) {
    scriptRound(fx.random, 5, {1, 2, 3}, 0.1);
    fx.clickRechts();
    control<QCheckBox>(fx.form, "chkID3")->click();
    // The next round draws a candidate 2 whose file cannot be read; candidate 1 is played.
    fx.writeIndex({fx.state().titel(1), badSong(GetParam()), fx.state().titel(3)});
    scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
    const long passes = fx.pump.passes;

    fx.clickRechts();

    expectOneFailureBox();
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"Beide", "Kaputt", "NurTitel"}));
    EXPECT_FALSE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
    EXPECT_FALSE(fx.state().id3click());
    EXPECT_EQ(fx.pump.passes, passes) << "no snippet in a round whose tags failed";
    EXPECT_EQ(fx.mp1.fileName(), fx.state().titel(1));
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(answerButton(fx.form, k)->isEnabled());
    }
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("1"));
    EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
    EXPECT_EQ(fx.rounds().handlerDepth(), 0);

    // The right answer still counts, and the next round shows file names.
    scriptRound(fx.random, 3, {3, 1, 3}, 0.1);
    fx.clickAnswer(1);
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QStringLiteral("1"));
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"NurTitel", "Beide", "NurTitel"}));
}

TEST_P(TagFailureTest, FailureDuringARefreshByTickingUnticksTheBox) {
    fx.writeIndex({fx.song("Beide.mp3"), fx.song("NurKuenstler.mp3"), badSong(GetParam())});
    scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
    fx.clickRechts();
    const RoundState before = RoundState::of(fx);

    control<QCheckBox>(fx.form, "chkID3")->click();

    expectOneFailureBox();
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"Beide", "NurKuenstler", "Kaputt"}));
    EXPECT_FALSE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
    EXPECT_FALSE(fx.state().id3click());
    EXPECT_TRUE(RoundState::of(fx) == before);
    EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
}

TEST_P(TagFailureTest, FailureWhileTheSnippetPlaysLetsItRunToItsEnd) {
    fx.writeIndex({fx.song("Beide.mp3"), badSong(GetParam()), fx.song("NurTitel.mp3")});
    scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
    long pass = 0;
    fx.pump.onServe = [&] {
        if (++pass == 3) {
            control<QCheckBox>(fx.form, "chkID3")->click();
        }
    };

    fx.clickRechts();

    expectOneFailureBox();
    EXPECT_EQ(pass, 16) << "the snippet wait went on to its normal end";
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"Beide", "Kaputt", "NurTitel"}));
    EXPECT_FALSE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
    EXPECT_FALSE(fx.state().id3click());
    EXPECT_EQ(fx.mp1.fileName(), fx.state().titel(1));
}

INSTANTIATE_TEST_SUITE_P(MissingOrNoMp3, TagFailureTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "Missing" : "NoMp3");
                         });

}  // namespace

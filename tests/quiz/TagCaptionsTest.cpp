#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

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

// The sanitizers check memory through a pipe of their own, which a process without a file handle
// cannot make: they would report a fault that is not there. Their builds leave these cases out;
// tests/app/check-box-few-handles.sh meets the same failure in the real game.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// While it lives, the process has no file handle left: the tag reader cannot open any file.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp() {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        rlimit few = m_before;
        few.rlim_cur = std::min<rlim_t>(m_before.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &few);
        for (int taken; (taken = ::dup(STDERR_FILENO)) >= 0;) {
            m_taken.push_back(taken);
        }
    }
    ~DescriptorsUsedUp() {
        for (const int taken : m_taken) {
            ::close(taken);
        }
        ::setrlimit(RLIMIT_NOFILE, &m_before);
    }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

private:
    rlimit m_before{};
    std::vector<int> m_taken;
};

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
    // Together with passes this shows up a refresh that quietly draws again or starts another
    // snippet wait, even if the labels end up the same.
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

    void expectOneFailureBox() {
        // ASSERT leaves only this helper, not the calling test. It has to come first because the
        // lines below index shown[0].
        ASSERT_EQ(fx.boxes.shown.size(), 1u);
        EXPECT_EQ(fx.boxes.shown[0].owner, &fx.form);
        EXPECT_EQ(fx.boxes.shown[0].style, BoxStyle::Warning);
        EXPECT_EQ(fx.boxes.shown[0].title, kFailureTitle);
        EXPECT_EQ(fx.boxes.shown[0].text, kFailureText);
    }

    // GoogleTest builds a new fixture object for each test, so queued draws, shown boxes and hooks
    // do not carry over.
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

// Files whose tags cannot be read, as a player's collection has them: one deleted since the
// listing, an empty one, one that is no MP3 at all, and an MP3 cut off after its first bytes.
struct DamagedCase {
    const char* name;
    enum { Deleted, Empty, NoMp3, CutShort } kind;
};

class DamagedCandidateTest : public TagCaptionsTest,
                             public ::testing::WithParamInterface<DamagedCase> {
protected:
    std::string damagedSong() {
        const std::filesystem::path path = fx.folder() / "Kaputt.mp3";
        switch (GetParam().kind) {
            case DamagedCase::Deleted:
                break;
            case DamagedCase::Empty:
                std::ofstream(path, std::ios::binary);
                break;
            case DamagedCase::NoMp3:
                std::ofstream(path, std::ios::binary) << "Das ist keine MP3-Datei.\r\n";
                break;
            case DamagedCase::CutShort: {
                const std::string whole =
                    fx.song("Ganz.mp3", {.hz = 990.0}, {"Kraftwerk", "Autobahn", TagKind::Id3v2});
                std::filesystem::copy_file(whole, path);
                std::filesystem::resize_file(path, 40);
                break;
            }
        }
        return path.string();
    }
};

// A candidate whose tags cannot be read is a candidate without tags: it shows its file name, no
// box comes, and the option stays on, in a round and in a refresh by ticking.
TEST_P(DamagedCandidateTest, ShowsItsFileNameAndKeepsTheOption) {
    fx.writeIndex(
        {fx.song("Beide.mp3", {.hz = 440.0}, {"Die Ärzte", "Schrei nach Liebe", TagKind::Id3v2}),
         damagedSong(),
         fx.song("NurTitel.mp3", {.hz = 660.0}, {"", "99 Luftballons", TagKind::Id3v1})});
    scriptRound(fx.random, 3, {1, 2, 3}, 0.1);
    fx.clickRechts();
    const long passes = fx.pump.passes;

    control<QCheckBox>(fx.form, "chkID3")->click();
    EXPECT_EQ(shownCaptions(fx.form),
              (std::vector<QString>{"Die Ärzte - Schrei nach Liebe", "Kaputt", "99 Luftballons"}));

    scriptRound(fx.random, 3, {3, 2, 1}, 0.1);
    fx.clickRechts();
    EXPECT_EQ(shownCaptions(fx.form),
              (std::vector<QString>{"99 Luftballons", "Kaputt", "Die Ärzte - Schrei nach Liebe"}));
    EXPECT_GT(fx.pump.passes, passes) << "the round played its snippet";
    EXPECT_TRUE(fx.boxes.shown.empty());
    EXPECT_TRUE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedCandidateTest,
                         ::testing::Values(DamagedCase{"Deleted", DamagedCase::Deleted},
                                           DamagedCase{"Empty", DamagedCase::Empty},
                                           DamagedCase{"NoMp3", DamagedCase::NoMp3},
                                           DamagedCase{"CutShort", DamagedCase::CutShort}),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                             return std::string(info.param.name);
                         });

// Many rounds over a collection with broken files: the option is never switched off.
TEST_F(TagCaptionsTest, BrokenFilesNeverSwitchTheOptionOff) {
    std::vector<std::string> lines = {fx.song("Beide.mp3"), fx.song("NurTitel.mp3"),
                                      fx.song("OhneTags.mp3")};
    lines.push_back((fx.folder() / "Weg.mp3").string());
    std::ofstream(fx.folder() / "Leer.mp3", std::ios::binary);
    lines.push_back((fx.folder() / "Leer.mp3").string());
    fx.writeIndex(lines);
    fx.clickRechts();
    control<QCheckBox>(fx.form, "chkID3")->click();

    for (int round = 0; round < 30; ++round) {
        fx.clickRechts();
        ASSERT_TRUE(control<QCheckBox>(fx.form, "chkID3")->isChecked()) << "round " << round;
    }
    EXPECT_TRUE(fx.boxes.shown.empty());
}

// The box and the unticking stay for a tag reader that cannot work at all: here the system
// gives the game no file handle while the tags are read.
class TagFailureTest : public TagCaptionsTest {
protected:
    void SetUp() override {
        if (kSanitized) {
            GTEST_SKIP() << "the sanitizers need a file handle for their own checks";
        }
        TagCaptionsTest::SetUp();
    }
};

TEST_F(TagFailureTest, FailureDuringARoundShowsFileNamesAndPlaysNoSnippet) {
    scriptRound(fx.random, 5, {1, 2, 3}, 0.1);
    fx.clickRechts();
    control<QCheckBox>(fx.form, "chkID3")->click();
    scriptRound(fx.random, 5, {4, 1, 3}, 0.1);
    const long passes = fx.pump.passes;
    std::optional<DescriptorsUsedUp> noHandles;
    fx.afterMp1Open = [&noHandles] { noHandles.emplace(); };

    fx.clickRechts();
    noHandles.reset();

    expectOneFailureBox();
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"OhneTags", "Beide", "NurTitel"}));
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
    fx.afterMp1Open = nullptr;
    scriptRound(fx.random, 5, {3, 1, 3}, 0.1);
    fx.clickAnswer(1);
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QStringLiteral("1"));
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"NurTitel", "Beide", "NurTitel"}));
}

TEST_F(TagFailureTest, FailureDuringARefreshByTickingUnticksTheBox) {
    scriptRound(fx.random, 5, {1, 2, 3}, 0.1);
    fx.clickRechts();
    const RoundState before = RoundState::of(fx);

    {
        const DescriptorsUsedUp noHandles;
        control<QCheckBox>(fx.form, "chkID3")->click();
    }

    expectOneFailureBox();
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"Beide", "NurKuenstler", "NurTitel"}));
    EXPECT_FALSE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
    EXPECT_FALSE(fx.state().id3click());
    EXPECT_TRUE(RoundState::of(fx) == before);
    EXPECT_EQ(fx.form.mousePointer(), Pointer::Default);
}

TEST_F(TagFailureTest, FailureWhileTheSnippetPlaysLetsItRunToItsEnd) {
    scriptRound(fx.random, 5, {1, 2, 3}, 0.1);
    long pass = 0;
    fx.pump.onServe = [&] {
        if (++pass == 3) {
            const DescriptorsUsedUp noHandles;
            control<QCheckBox>(fx.form, "chkID3")->click();
        }
    };

    fx.clickRechts();

    expectOneFailureBox();
    EXPECT_EQ(pass, 16) << "the snippet wait went on to its normal end";
    EXPECT_EQ(shownCaptions(fx.form), (std::vector<QString>{"Beide", "NurKuenstler", "NurTitel"}));
    EXPECT_FALSE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
    EXPECT_FALSE(fx.state().id3click());
    EXPECT_EQ(fx.mp1.fileName(), fx.state().titel(1));
}

}  // namespace

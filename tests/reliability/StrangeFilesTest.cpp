#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SanitizerSlowdown.h"
#include "tests/support/SpecialFiles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const QString kNoPlayableSongs = QStringLiteral("Keine spielbaren Titel");

// Rounds until `rounds` have stood, each checked to play `song`; fails at the first box.
void expectOnlyThisSongPlays(GameFixture& fx, const std::string& song, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        fx.clickRechts();
        ASSERT_TRUE(fx.boxes.shown.empty()) << fx.boxes.shown[0].text.toStdString();
        EXPECT_EQ(fx.mp1.fileName(), song);
    }
}

class SpecialFileTest : public ::testing::TestWithParam<SpecialFile> {
protected:
    GameFixture fx;
};

TEST_P(SpecialFileTest, AsTheOnlySongGivesTheBoxAtOnceAndNoSound) {
    const fs::path special = fx.folder() / "song.mp3";
    makeSpecialFile(GetParam(), special);
    fx.writeIndex({special.string()});
    const auto start = Clock::now();
    fx.clickRechts();
    EXPECT_LT(secondsSince(start), 1.0 * kSanitizerSlowdown);
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].title, kNoPlayableSongs);
    EXPECT_EQ(fx.mp1Output->opens(), 0);
    EXPECT_EQ(fx.mp1Output->framesRecorded(), 0u);
}

TEST_P(SpecialFileTest, BesideAGoodSongOnlyTheGoodSongPlays) {
    const fs::path special = fx.folder() / "song.mp3";
    makeSpecialFile(GetParam(), special);
    const std::string good = fx.song("Gut.mp3", {.hz = 440.0});
    fx.writeIndex({special.string(), good});
    expectOnlyThisSongPlays(fx, good, 10);
}

// The index itself: a failure of reading it, handled as such within a second (the round starts
// over until the box names the index), and the file is left as it is.
TEST_P(SpecialFileTest, AsTheIndexIsAReadFailureWithinASecond) {
    fx.song("Gut.mp3", {.hz = 440.0});
    makeSpecialFile(GetParam(), fx.indexPath());
    const auto start = Clock::now();
    fx.clickRechts();
    EXPECT_LT(secondsSince(start), 1.0 * kSanitizerSlowdown);
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(QString::fromStdString(fx.indexPath().string())))
        << fx.boxes.shown[0].text.toStdString();
    EXPECT_EQ(fx.folderChooserCalls, 0);
    EXPECT_EQ(fx.mp1Output->opens(), 0);
    EXPECT_TRUE(fs::exists(fs::symlink_status(fx.indexPath())));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileTest,
                         ::testing::Values(SpecialFile::Fifo, SpecialFile::Socket,
                                           SpecialFile::CharacterDevice, SpecialFile::Folder),
                         [](const ::testing::TestParamInfo<SpecialFile>& info) {
                             return specialFileName(info.param);
                         });

// A line with a NUL byte inside: the part before it names a real song, the part after it looks
// like another. It names no file at all.
class NulLineTest : public ::testing::Test {
protected:
    std::string nulLine() {
        const std::string before = fx.song("good.mp3", {.hz = 440.0});
        return before + std::string(1, '\0') + "/anders/Schlager.mp3";
    }
    void expectNoCaptionFromIt() {
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NE(answerButton(fx.form, k)->text(), QStringLiteral("Schlager"));
            EXPECT_NE(answerButton(fx.form, k)->text(), QStringLiteral("good"));
        }
    }

    GameFixture fx;
};

TEST_F(NulLineTest, AloneGivesTheBoxAndNoSound) {
    fx.writeIndex({nulLine()});
    fx.clickRechts();
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].title, kNoPlayableSongs);
    EXPECT_EQ(fx.mp1.fileName(), "");
    EXPECT_EQ(fx.mp1Output->opens(), 0);
    EXPECT_EQ(fx.mp1Output->framesRecorded(), 0u);
    expectNoCaptionFromIt();
}

TEST_F(NulLineTest, BesideAGoodSongOnlyTheGoodSongPlays) {
    const std::string line = nulLine();
    const std::string good = fx.song("Echt.mp3", {.hz = 660.0});
    fx.writeIndex({line, good});
    for (int round = 0; round < 10; ++round) {
        fx.clickRechts();
        ASSERT_TRUE(fx.boxes.shown.empty());
        EXPECT_EQ(fx.mp1.fileName(), good);
        expectNoCaptionFromIt();
    }
}

// Resident memory in bytes as /proc/self/status gives it: now (VmRSS) or its peak (VmHWM).
std::int64_t residentBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) {
            return std::stoll(line.substr(field.size() + 1)) * 1024;
        }
    }
    return -1;
}

// Starts the peak of resident memory anew from what is resident now; false where the system
// does not let it.
bool resetResidentPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// How long one plain read of the whole file takes, front to back in blocks.
double plainReadSeconds(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> block(1 << 20);
    const auto start = Clock::now();
    while (::read(descriptor, block.data(), block.size()) > 0) {
    }
    const double seconds = secondsSince(start);
    ::close(descriptor);
    return seconds;
}

struct HugeIndexCase {
    const char* name;
    std::int64_t bytes;
    bool zeros;  // else one line that starts like a path, without a line end
};

// Counts the paint events of the object it filters.
struct PaintCounter final : QObject {
    int& count;
    explicit PaintCounter(int& paints) : count(paints) {}
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

class HugeIndexTest : public ::testing::TestWithParam<HugeIndexCase> {
protected:
    // Sparse: the file takes no room, and reading it costs what copying its pages costs.
    void writeHugeIndex() {
        const HugeIndexCase& c = GetParam();
        const int descriptor =
            ::open(fx.indexPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        if (!c.zeros) {
            const std::string head = fx.folder().string() + "/";
            const std::string tail = "Lied.mp3";
            ASSERT_EQ(::pwrite(descriptor, head.data(), head.size(), 0),
                      static_cast<ssize_t>(head.size()));
            ASSERT_EQ(::pwrite(descriptor, tail.data(), tail.size(),
                               static_cast<off_t>(c.bytes) - static_cast<off_t>(tail.size())),
                      static_cast<ssize_t>(tail.size()));
        }
        ASSERT_EQ(::ftruncate(descriptor, static_cast<off_t>(c.bytes)), 0);
        ::close(descriptor);
    }

    GameFixture fx;
};

// The box comes in about the time one read of the file takes, memory stays far below the file's
// size, and while the first read runs the window paints and Escape and the close box reach the
// exit, while a click is not served.
TEST_P(HugeIndexTest, GivesTheBoxInTheTimeOfOneReadWithBoundedMemoryAndTheWindowAnswers) {
    writeHugeIndex();
    fx.song("Lied.mp3", {.hz = 440.0});
    const double readSec = plainReadSeconds(fx.indexPath());

    int paints = 0;
    PaintCounter counter(paints);
    fx.form.installEventFilter(&counter);
    int exitsByClick = -1;
    int exitsByEscape = -1;
    int paintsWhileReading = -1;
    bool servedWhileReading = false;
    // Runs at the first pass of events, which comes only from the set-up's read.
    QTimer::singleShot(0, &fx.form, [&] {
        servedWhileReading = fx.folderChooserCalls == 0 && fx.boxes.shown.empty();
        QTest::mouseClick(control<QPushButton>(fx.form, "cmdLinks"), Qt::LeftButton);
        exitsByClick = fx.exitCalls;
        QTest::keyClick(&fx.form, Qt::Key_Escape);
        exitsByEscape = fx.exitCalls;
        QCloseEvent close;
        QCoreApplication::sendEvent(&fx.form, &close);
        paintsWhileReading = paints;
        fx.form.update();
    });

    ASSERT_TRUE(resetResidentPeak()) << "no way to measure the peak of resident memory";
    const std::int64_t residentBefore = residentBytes("VmRSS");
    const auto start = Clock::now();
    fx.clickRechts();
    const double roundSec = secondsSince(start);
    const std::int64_t peakGrowth = residentBytes("VmHWM") - residentBefore;

    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].title, kNoPlayableSongs);
    EXPECT_EQ(fx.mp1Output->opens(), 0);
    EXPECT_LT(roundSec, (3.0 * readSec + 1.0) * kSanitizerSlowdown)
        << "one plain read: " << readSec << " s";
    EXPECT_LT(peakGrowth, static_cast<std::int64_t>(100 * kSanitizerSlowdown) << 20);

    if (GetParam().zeros) {
        ASSERT_TRUE(servedWhileReading) << "no events were served while the index was read";
        EXPECT_EQ(exitsByClick, 0);
        EXPECT_EQ(exitsByEscape, 1);
        EXPECT_EQ(fx.exitCalls, 2);
        EXPECT_GT(paints, paintsWhileReading) << "the window did not paint while it read";
    }
    fx.form.removeEventFilter(&counter);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HugeIndexTest,
    ::testing::Values(HugeIndexCase{"GibibyteOfZeros", 1LL << 30, true},
                      HugeIndexCase{"HundredMegabyteLine", 100LL << 20, false}),
    [](const ::testing::TestParamInfo<HugeIndexCase>& info) { return info.param.name; });

// A song on a hung disk: its open does not come back until the test lets it. Meanwhile the
// window paints and Escape and the close box reach the exit, while a click is not served; once
// the open comes back, the round goes on as usual. Both opens of a round's set-up: mp1's, and
// id3's for the tag captions (ticking the option while a round stands).
struct HungOpenCase {
    const char* name;
    bool tagOption;
};

class HungSongTest : public ::testing::TestWithParam<HungOpenCase> {
protected:
    GameFixture fx;
};

TEST_P(HungSongTest, TheWindowAnswersWhileTheOpenHangs) {
    const std::string hung =
        fx.song("Haengt.mp3", {.hz = 440.0}, {"Interpret", "Titel", TagKind::Id3v2});
    fx.writeIndex({hung});
    if (GetParam().tagOption) {
        fx.clickRechts();
        ASSERT_EQ(fx.mp1.fileName(), hung);
    }

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> hanging = false;
    fx.onOpen = [&](const std::string& path) {
        if (path == hung) {
            hanging = true;
            // Not for ever: a window that waits on the open would never let it go.
            released.wait_for(std::chrono::seconds(5));
            hanging = false;
        }
    };
    int paints = 0;
    PaintCounter counter(paints);
    fx.form.installEventFilter(&counter);
    bool hungWhenServed = false;
    int exitsByClick = -1;
    int exitsByEscape = -1;
    int paintsWhileHanging = -1;
    // Runs at the first pass of events after the open hung.
    QTimer::singleShot(0, &fx.form, [&] {
        hungWhenServed = hanging;
        QTest::mouseClick(control<QPushButton>(fx.form, "cmdLinks"), Qt::LeftButton);
        exitsByClick = fx.exitCalls;
        QTest::keyClick(&fx.form, Qt::Key_Escape);
        exitsByEscape = fx.exitCalls;
        QCloseEvent close;
        QCoreApplication::sendEvent(&fx.form, &close);
        paintsWhileHanging = paints;
        fx.form.update();
        QTimer::singleShot(50, &fx.form, [&] { release.set_value(); });
    });

    if (GetParam().tagOption) {
        control<QCheckBox>(fx.form, "chkID3")->click();
        EXPECT_EQ(answerButton(fx.form, 1)->text(), QStringLiteral("Interpret - Titel"));
    } else {
        fx.clickRechts();
        EXPECT_EQ(fx.mp1.fileName(), hung);
        EXPECT_EQ(fx.mp1Opens[hung], 1);
    }
    fx.form.removeEventFilter(&counter);
    EXPECT_TRUE(hungWhenServed) << "no events were served while the open hung";
    EXPECT_EQ(exitsByClick, 0);
    EXPECT_EQ(exitsByEscape, 1);
    EXPECT_EQ(fx.exitCalls, 2);
    EXPECT_GT(paints, paintsWhileHanging) << "the window did not paint while the open hung";
    EXPECT_TRUE(fx.boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Opens, HungSongTest,
                         ::testing::Values(HungOpenCase{"SnippetOpen", false},
                                           HungOpenCase{"TagRead", true}),
                         [](const ::testing::TestParamInfo<HungOpenCase>& info) {
                             return info.param.name;
                         });
}  // namespace

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5000;
constexpr int kWarmUpRounds = 500;

long residentKiB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The game's open files. The toolkit's pooled workers (its image conversion and scaling) come
// and go with a wake-up descriptor each, so they are let go first.
int openFileDescriptors() {
    QThreadPool::globalInstance()->waitForDone();
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// A player who acts at random (seeded) on the passes of each snippet wait: answers, Nächstes,
// tips, held cheat buttons and the tag option. It counts the rounds it starts and its right
// answers, so the counters on the window can be checked against them.
class RandomPlayer {
public:
    RandomPlayer(GameFixture& fx, unsigned seed) : m_fx(fx), m_chance(seed) {}

    void onPass() {
        FrmMain& form = m_fx.form;
        if (m_heldButton != nullptr) {
            if (--m_holdPasses <= 0) {
                QTest::mouseRelease(m_heldButton, Qt::LeftButton);
                m_heldButton = nullptr;
            }
            return;
        }
        const int roll = pick(100);
        if (roll < 12) {
            answer(1 + pick(3));
        } else if (roll < 15) {
            ++roundsStarted;  // Nächstes during the snippet: the round stays counted as wrong
            m_fx.clickRechts();
        } else if (roll < 20) {
            QTest::mouseClick(control<QPushButton>(form, "cmdTipp"), Qt::LeftButton);
        } else if (roll < 23) {
            m_heldButton = pick(2) == 0 ? control<QPushButton>(form, "cmdRepeat")
                                        : control<QPushButton>(form, "cmdSpeed");
            m_holdPasses = 1 + pick(6);
            QTest::mousePress(m_heldButton, Qt::LeftButton);
        } else if (roll < 25) {
            QTest::mouseClick(control<QCheckBox>(form, "chkID3"), Qt::LeftButton);
        }
    }

    // Releases a button still held when the wait ended without it.
    void releaseHeld() {
        if (m_heldButton != nullptr) {
            QTest::mouseRelease(m_heldButton, Qt::LeftButton);
            m_heldButton = nullptr;
        }
    }

    int roundsStarted = 0;
    int rightAnswers = 0;

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_chance); }

    void answer(int k) {
        QPushButton* button = answerButton(m_fx.form, k);
        if (!button->isEnabled()) {
            return;  // disabled by a tip: the click does nothing
        }
        if (m_fx.state().titel(k) == m_fx.mp1.fileName()) {
            ++rightAnswers;
        }
        ++roundsStarted;
        m_fx.clickAnswer(k);
    }

    GameFixture& m_fx;
    std::mt19937 m_chance;
    QPushButton* m_heldButton = nullptr;
    int m_holdPasses = 0;
};

TEST(SoakTest, FiveThousandRoundsKeepMemoryFilesAndCountersInCheck) {
    GameFixture fx(1000.0);
    std::vector<std::string> songs;
    for (int i = 0; i < 8; ++i) {
        songs.push_back(fx.song("Lied " + std::to_string(i) + ".mp3",
                                {.hz = 300.0 + 80.0 * i, .seconds = 0.5},
                                {"Interpret " + std::to_string(i), "Titel", TagKind::Id3v2}));
    }
    fx.writeIndex(songs);
    control<QLineEdit>(fx.form, "txtSek")->setText(QStringLiteral("1"));
    RandomPlayer player(fx, 20240611);
    fx.pump.onServe = [&] { player.onPass(); };

    const auto start = std::chrono::steady_clock::now();
    long warmResidentKiB = 0;
    int warmFiles = 0;
    std::size_t messageBoxes = 0;
    while (player.roundsStarted < kRounds) {
        if (player.roundsStarted >= kWarmUpRounds && warmResidentKiB == 0) {
            warmResidentKiB = residentKiB();
            warmFiles = openFileDescriptors();
        }
        ++player.roundsStarted;
        fx.clickRechts();
        player.releaseHeld();
        ASSERT_EQ(fx.rounds().handlerDepth(), 0);
        // What the test's own recorders keep is not the game's memory.
        fx.mp1Output->clearRecording();
        messageBoxes += fx.boxes.shown.size();
        fx.boxes.shown.clear();
    }
    fx.pump.onServe = nullptr;
    const long endResidentKiB = residentKiB();
    const int endFiles = openFileDescriptors();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "soak: %d rounds in %.1f s; resident %ld KiB at round %d, %ld KiB at the end; "
        "%d -> %d open files; %zu message boxes\n",
        player.roundsStarted, seconds, warmResidentKiB, kWarmUpRounds, endResidentKiB, warmFiles,
        endFiles, messageBoxes);
    RecordProperty("residentKiBAtWarmUp", static_cast<int>(warmResidentKiB));
    RecordProperty("residentKiBAtEnd", static_cast<int>(endResidentKiB));

    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QString::number(player.rightAnswers));
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(),
              QString::number(player.roundsStarted - 1 - player.rightAnswers));
    EXPECT_EQ(endFiles, warmFiles);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory sits in its quarantine, so only a plain build measures.
    EXPECT_LT(endResidentKiB - warmResidentKiB, 4 * 1024);
#endif
}

}  // namespace

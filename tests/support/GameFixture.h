#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/FrmMain.h"
#include "core/EventPump.h"
#include "index/SongIndex.h"
#include "player/MediaPlayer.h"
#include "player/decode/OpenAudioStream.h"
#include "quiz/Game.h"
#include "quiz/RoundController.h"
#include "quiz/RoundState.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/Controls.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/ScriptedClock.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/SoundFileFixtures.h"
#include "tests/support/TestWindow.h"

// A wait pass for tests: onServe (if set) acts first, as a player would between two passes; then
// the pending events are served. By default it does not sleep, so thousands of passes stay fast;
// realWait makes it the game's own pass, which sleeps until an event comes, here for at most
// 10 ms: the scripted clock does not move by itself, so the test must get to act again soon.
class FixturePump final : public EventPump {
public:
    void serveOnce(double longestSleepSec) override {
        ++passes;
        if (onServe) {
            onServe();
        }
        if (realWait) {
            EventPump::serveOnce(std::min(longestSleepSec, 0.01));
        } else {
            QCoreApplication::processEvents();
        }
    }

    std::function<void()> onServe;
    bool realWait = false;
    long passes = 0;
};

// The real game offscreen: the test window (the main window with recorded message boxes), both
// players on capturing outputs, scripted chance and clock, the song index in a temporary folder,
// and every quiz handler wired by Game. The folder chooser is a fake that counts its calls and runs
// onFolderChooser (a test can write an index there, as the search would).
//
// Songs are made with song(); the index is written with writeIndex() or writeIndexBytes().
class GameFixture : public TestWindow<> {
public:
    // pace: how many times faster than real time the capturing outputs pull audio.
    explicit GameFixture(double pace = 20.0)
        : mp1Output(new CaptureOutput(pace)),
          id3Output(new CaptureOutput(pace)),
          mp1(std::unique_ptr<AudioOutput>(mp1Output), MediaPlayer::Loudness::Matched,
              [this](const std::string& path) {
                  ++mp1Opens[path];
                  auto clip = open(path);
                  if (afterMp1Open) {
                      afterMp1Open();
                  }
                  return clip;
              }),
          id3(std::unique_ptr<AudioOutput>(id3Output), MediaPlayer::Loudness::Matched,
              [this](const std::string& path) { return open(path); }),
          index(folder()),
          game({form, mp1, id3, index, random, clock, pump, [this] {
                    ++folderChooserCalls;
                    if (onFolderChooser) {
                        onFolderChooser();
                    }
                }}) {
        // Every clock reading moves a quarter second on, so an unattended snippet wait of the
        // default 4 s ends after 16 passes; set clock.step to 0 to hold waits until the test acts.
        clock.step = 0.25;
        form.setExitAction([this] { ++exitCalls; });
        form.show();
    }

    // The temporary folder: songs and the index lie here.
    std::filesystem::path folder() const {
        return std::filesystem::path(m_dir.path().toStdString());
    }
    std::filesystem::path indexPath() const { return folder() / std::string(SongIndex::kFileName); }

    // Makes an MP3 tone in the folder and returns its full path as the index holds it.
    std::string song(const std::string& name, const ToneShape& tone = {},
                     const TagContent& tags = {}) {
        return makeToneMp3(folder(), name, tone, tags).string();
    }
    // The same for a song of any other kind the fixtures make, whatever its name says.
    std::string song(const std::string& name, SoundFileKind kind, const ToneShape& tone,
                     const std::string& artist, const std::string& title) {
        return makeToneSoundFile(folder(), name, kind, tone, artist, title).string();
    }

    // The index with these lines, each ended by CR LF as the listing writes them.
    void writeIndex(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + "\r\n";
        }
        writeIndexBytes(bytes);
    }
    void writeIndexBytes(const std::string& bytes) {
        std::ofstream out(indexPath(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // A click on cmdRechts as the player gives it.
    void clickRechts() {
        QTest::mouseClick(control<QPushButton>(form, "cmdRechts"), Qt::LeftButton);
    }
    void clickAnswer(int index) { QTest::mouseClick(answerButton(form, index), Qt::LeftButton); }

    // The index 1..3 of the candidate loaded into mp1 (the first match), 0 when none is.
    int playedIndex() const {
        for (int k = 1; k <= 3; ++k) {
            if (state().titel(k) == mp1.fileName()) {
                return k;
            }
        }
        return 0;
    }

    RoundController& rounds() const { return game.rounds(); }
    // The round's candidates and flags, as the handlers share them.
    RoundState& state() const { return game.state(); }

private:
    std::unique_ptr<AudioStream> open(const std::string& path) const {
        if (onOpen) {
            onOpen(path);
        }
        return openAudioStream(path);
    }

    QTemporaryDir m_dir;

public:
    CaptureOutput* mp1Output;  // owned by mp1
    CaptureOutput* id3Output;  // owned by id3
    // How often mp1 opened each file, refused ones included.
    std::map<std::string, int> mp1Opens;
    // Runs each time mp1 has opened a clip, before the round goes on to its captions.
    std::function<void()> afterMp1Open;
    MediaPlayer mp1;
    MediaPlayer id3;
    ScriptedRandom random;
    ScriptedClock clock;
    FixturePump pump;
    SongIndex index;
    int folderChooserCalls = 0;
    std::function<void()> onFolderChooser;
    int exitCalls = 0;
    // Runs on the thread that opens a song for mp1 or id3, before it opens it: a test can hold
    // the open there, as a hung disk would.
    std::function<void(const std::string& path)> onOpen;
    Game game;
};

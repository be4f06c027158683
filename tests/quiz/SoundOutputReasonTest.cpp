/*
 * Checks how the reason a sound output gives for its failure is turned into the text the player
 * sees. The first test feeds fixed strings through soundOutputReason and compares the whole
 * result; the second lets a real system output fail and passes on what its failure handler
 * received. That one depends on the machine, so it sets up the environment before the player
 * exists and skips itself when no failure is reported.
 */
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QString>

#include "player/MediaPlayer.h"
#include "player/output/SystemOutput.h"
#include "quiz/SoundOutputReason.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/TempFolder.h"

namespace {

struct ReasonCase {
    const char* name;
    // Each failed output adds a German lead with the library's words in brackets; several are
    // joined by "; ".
    const char* reason;  // as the sound outputs give it
    // Compared in full, so the blank line made of \r\n\r\n and the closing bracket count too.
    const char* shown;
};

// No sound server at all is told apart from one that does not answer; the libraries' English
// comes only after the German sentences, and words that are no known case keep the outputs'
// German lead.
TEST(SoundOutputReasonTest, KnownCasesInGermanAndTheLibrariesWordsAfterThem) {
    // The first case has two failures: both leads are replaced by sentences of their own, and the
    // two brackets merge into one at the end, "(PulseAudio: ...; SDL: ...)". The case ending in
    // "(112))" needs the inner bracket kept, so the first ")" does not end the library's words. In
    // the last case "(PulseAudio)" carries no message after the name, and the text comes back
    // unchanged.
    for (const ReasonCase& c : {
             ReasonCase{"no server, no card",
                        "Der Tonserver antwortet nicht (PulseAudio: Connection refused); Das "
                        "Audiogerät ließ sich nicht öffnen (SDL: ALSA: Couldn't open audio "
                        "device: No such file or directory)",
                        "Es läuft kein Tonserver (PulseAudio oder PipeWire). Es ist keine "
                        "Soundkarte da, die das Spiel öffnen kann.\r\n\r\n(PulseAudio: Connection "
                        "refused; SDL: ALSA: Couldn't open audio device: No such file or "
                        "directory)"},
             ReasonCase{"server that does not answer",
                        "Der Tonserver antwortet nicht (PulseAudio: Timeout)",
                        "Der Tonserver antwortet nicht.\r\n\r\n(PulseAudio: Timeout)"},
             ReasonCase{"busy card",
                        "Das Audiogerät ließ sich nicht öffnen (SDL: ALSA: Couldn't open audio "
                        "device: Device or resource busy)",
                        "Die Soundkarte wird gerade von einem anderen Programm benutzt.\r\n\r\n"
                        "(SDL: ALSA: Couldn't open audio device: Device or resource busy)"},
             ReasonCase{"driver that is not there",
                        "Die Tonausgabe ließ sich nicht starten (SDL: Audio target 'nonsense' not "
                        "available)",
                        "Die gewählte Art der Tonausgabe gibt es hier nicht.\r\n\r\n(SDL: Audio "
                        "target 'nonsense' not available)"},
             ReasonCase{"unknown words keep the German lead",
                        "Der Tonserver nimmt keinen Ton an (PulseAudio: Not supported)",
                        "Der Tonserver nimmt keinen Ton an.\r\n\r\n(PulseAudio: Not supported)"},
             ReasonCase{"words in brackets of their own",
                        "Die Tonausgabe ließ sich nicht starten (SDL: Pipewire: Failed to connect "
                        "hotplug detection context (112))",
                        "Die Tonausgabe ließ sich nicht starten.\r\n\r\n(SDL: Pipewire: Failed to "
                        "connect hotplug detection context (112))"},
             ReasonCase{"German only", "Die Tonausgabe ließ sich nicht starten (PulseAudio)",
                        "Die Tonausgabe ließ sich nicht starten (PulseAudio)"},
         }) {
        EXPECT_EQ(soundOutputReason(QString::fromUtf8(c.reason)), QString::fromUtf8(c.shown))
            << c.name;
    }
}

// The real outputs on a machine without a sound server: the reason names that, in German.
TEST(SoundOutputReasonTest, NoServerAtAllIsNamedSo) {
    const TempFolder runtime;
    // PulseAudio and PipeWire clients look for their server's socket below this folder, so a
    // server running on the machine is not found there. The two variables cleared next could name
    // a server or an SDL driver directly and bypass that.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    unsetenv("PULSE_SERVER");
    unsetenv("SDL_AUDIODRIVER");
    MediaPlayer mp1(makeSystemOutput());
    QString reason;
    mp1.setOutputFailureHandler([&reason](const QString& told) { reason = told; });
    const TempFolder songs;
    mp1.setFileName(makeToneMp3(songs.path(), "Ton.mp3", {}).string());
    mp1.play();
    mp1.halt();
    // An empty reason means no failure was reported, which leaves no text to check.
    if (reason.isEmpty()) {
        GTEST_SKIP() << "a sound card opened where no server runs";
    }
    const QString shown = soundOutputReason(reason);
    // Only the start is compared, as what follows depends on the machine's sound card and the
    // libraries' words.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Es läuft kein Tonserver"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("antwortet nicht"))) << shown.toStdString();
}

}  // namespace

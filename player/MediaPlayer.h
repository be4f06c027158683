#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <QString>

#include "decode/MissingDecoders.h"

class AudioOutput;
class AudioStream;

// The game's media player: loads one clip, plays and halts it, plays it at double tempo with the
// pitch kept, at the same loudness as every other clip, and reads its author and title. A clip is
// MPEG audio, decoded by libmpg123, or any other audio FFmpeg knows, told by its content whatever
// its name says. Every failure is an exception thrown by the call that failed (std::runtime_error
// with a German-readable reason).
//
// Paths are bytes: fileName() gives back exactly what was assigned, and the file is opened with
// those bytes, so names that are not valid UTF-8 still open.
class MediaPlayer final {
public:
    // The kinds of clip information, by the game's numbers.
    enum ClipInfoKind { kClipTitle = 8, kClipAuthor = 9 };

    // Every clip plays at one loudness; AsRecorded is there only for the benchmark that weighs
    // what matching costs and for the tests of a decoder's own level.
    enum class Loudness { Matched, AsRecorded };

    // Opens the file at path as a clip that plays, or throws.
    using ClipOpener = std::function<std::unique_ptr<AudioStream>(const std::string& path)>;

    // openClip: how a clip's file is opened; tests hand in their own to watch the opens.
    explicit MediaPlayer(std::unique_ptr<AudioOutput> output, Loudness loudness = Loudness::Matched,
                         ClipOpener openClip = {});
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    const std::string& fileName() const;
    // Halts what plays and records the path of the next clip; empty text unloads. The file is
    // not touched here.
    void setFileName(const std::string& path);
    // Opens the clip assigned last, unless that was done: a file that does not play fails here
    // (MissingDecoders when the game lacks the decoders that could tell), and leaves the player
    // unloaded (nothing plays, no tag text) until the next assignment. play() and clipInfo() open a
    // clip that was not opened yet.
    void open();

    // 1.0 until first set, then exactly the value last set; 2.0 is double tempo.
    double rate() const;
    void setRate(double rate);

    // Returns at once; the clip sounds on. After halt() it continues from the halted point.
    // Throws std::bad_alloc once memory ran out while a clip was decoded.
    void play();
    // Silences at once; harmless at any time, also before any clip was loaded.
    void halt();

    // The author or title of the clip last assigned, plain text, empty when it carries none;
    // any other kind gives empty text.
    QString clipInfo(ClipInfoKind kind);

    // Gets the sound output ready for a clip without waiting for it, so that the first snippet
    // starts as fast as the later ones. Failures show at the first play().
    void prepareOutput();
    // Loads on a thread of its own the decoders that start-up left out (every format but MPEG
    // audio is read through FFmpeg's libraries), so that the first clip finds them loaded.
    static void loadDecodersAhead();
    // A snippet is about to be played (the player pressed the button that starts a round): wakes
    // the sound output silently, so that the snippet sounds at once.
    void warmUpOutput();

    // Called on the thread that called play() when no sound output could be opened, once per
    // outage: the player goes on silently, tries the output again at each new clip, and calls
    // the handler again only after the output had worked once more.
    void setOutputFailureHandler(std::function<void(const QString& reason)> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

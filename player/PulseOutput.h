#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>

#include <pulse/mainloop-api.h>

#include "AudioOutput.h"

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

// A sound server that is there but did not answer in time (stopped, or too busy): the sound card
// behind it would hang the same way, so nobody falls back to it.
class SoundServerTimeout final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A sound server through libpulse (PulseAudio, or the PulseAudio server of PipeWire). The server
// holds a tenth of a second or so ahead, so the event thread wakes a few times a second to top it
// up; a small pre-buffer lets the sound start quickly, a pause corks the stream at once, and a new
// clip or a tempo change flushes what the server still held. The connection and a corked stream in
// the likely format are made by prepare() without waiting, or at the latest by the first open();
// while the stream is corked, the event thread sleeps on the server's socket.
//
// Making a stream and resuming a corked one take a server that runs a graph of its own (PipeWire)
// a round trip between its processes and a cycle of its graph, some ten milliseconds each; so the
// stream is made before the first clip, and warmUp() uncorks it while the player's button is still
// down. For kWarmSec from then a pause flushes instead of corking, so that the next clip finds the
// stream running; a stream still without a clip when the warmth ends is corked again.
//
// The server may go away, come back or freeze at any time. No call waits on it for longer than
// kAnswerBoundSec: what does not answer by then counts as a lost connection. A lost connection ends
// the clip quietly, and the next open() connects anew.
class PulseOutput final : public AudioOutput {
public:
    static constexpr double kAnswerBoundSec = 1.5;
    // Longer than a press of a button and the round it starts.
    static constexpr double kWarmSec = 1.0;

    PulseOutput();
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void open(const AudioFormat& format, AudioSource& source) override;
    void setPaused(bool paused) override;
    void discardAhead() override;
    void prepare(const AudioFormat& format) override;
    void warmUp() override;
    void setWaitingHandler(std::function<void()> handler) override;

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onRefilled(pa_mainloop_api* api, pa_io_event* event, int fd,
                           pa_io_event_flags_t events, void* self);
    static void onWarmthOver(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                             void* self);
    static void onAnswer(pa_stream* stream, int success, void* self);

    // Starts the loop's thread and the connection without waiting for it; false when libpulse
    // could not even start.
    bool startConnecting();
    // Waits for the connection started; throws when it failed or did not come in time.
    void awaitConnection();
    // Connected, or still on the way there.
    bool connectionAlive() const;
    // Drops the stream and the connection and ends the loop's thread.
    void shutDown();
    // The lock is held for these.
    void openStream(const AudioFormat& format);
    // Asks the server for a corked stream in `format` without waiting; false when it refused at
    // once.
    bool requestStream(const AudioFormat& format);
    void makeStream(const AudioFormat& format);
    void awaitStream();
    bool streamReady() const;
    // Uncorks (dropping what a halted clip left in the server) or corks, without waiting for the
    // answer: the warmth is a hint, never a failure.
    void corkQuietly(bool cork);
    void coolDown();
    // Waits for the server's answer to `operation` (and lets go of it); false when it did not come
    // within the call's time or the connection broke.
    bool answered(pa_operation* operation);
    // Waits until `done` holds; false when the call's time is up first.
    bool waitFor(const std::function<bool()>& done);
    // On the loop's thread: the server answered or a state changed.
    void answerCame();
    void writeWhatFits();
    void dropStream();
    void disconnect();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // Signalled by the source when it has samples again after it had fewer than the server
    // wanted; watched by the loop, which then writes them.
    int m_refilledSignal = -1;
    pa_io_event* m_refilledWatch = nullptr;
    // Ends the warmth.
    pa_time_event* m_warmthEnd = nullptr;
    AudioFormat m_format;
    // The format of the stream made once connected, when none was asked for yet.
    AudioFormat m_preparedFormat;
    AudioSource* m_source = nullptr;
    bool m_playing = false;
    // Samples were written since the stream was last flushed: the server may still hold some.
    bool m_written = false;
    // The stream runs (uncorked) without a clip, for one that is about to resume.
    bool m_warm = false;
    // When the running call stops waiting on the server (the loop's real-time clock, µs).
    std::uint64_t m_deadlineUsec = 0;
    std::function<void()> m_waitingHandler;
    // Wakes a waiting call.
    std::mutex m_answerMutex;
    std::condition_variable m_answerChanged;
    bool m_answerCame = false;
};

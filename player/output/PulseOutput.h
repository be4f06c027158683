#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include <pulse/mainloop-api.h>

#include "AudioOutput.h"

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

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
// The server may go away, come back or freeze at any time. Connecting and making a stream run on
// the event thread; no call waits on the server for longer than kReadySec, and none waits for the
// answer to a cork or a flush. A server that leaves a request unanswered for kAnswerBoundSec counts
// as stopped, like a lost connection: the clip ends quietly, and the next open() connects anew. A
// connection that is not ready by the end of open()'s wait goes on in the background, so a server
// that answers again (or comes up late) is heard from the next clip on.
class PulseOutput final : public AudioOutput {
public:
    // Two frames of the window: the longest a call waits for the connection and the stream.
    static constexpr double kReadySec = 0.03;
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

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onRefilled(pa_mainloop_api* api, pa_io_event* event, int fd,
                           pa_io_event_flags_t events, void* self);
    static void onWarmthOver(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                             void* self);
    static void onAnswerOverdue(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                                void* self);
    static void onAnswer(pa_stream* stream, int success, void* self);

    // A connection that broke or stopped answering is dropped, and none is started anew: then a
    // new one is started without waiting for it. False when libpulse could not even start.
    bool connectAnewIfLost(const AudioFormat& format);
    // Starts the loop's thread and the connection without waiting for it; false when libpulse
    // could not even start.
    bool startConnecting();
    // Drops the stream and the connection and ends the loop's thread.
    void shutDown();
    // The lock is held for these.
    bool connectionLost() const;
    void openStream(const AudioFormat& format);
    // Asks the server for a corked stream in `format` without waiting; false when it refused at
    // once.
    bool requestStream(const AudioFormat& format);
    bool streamReady() const;
    // Asks the server to cork or uncork (or flush), without waiting for its answer, which the
    // watch on overdue answers expects.
    void ask(pa_operation* operation);
    void cork(bool corked);
    void flush();
    // Uncorks (dropping what a halted clip left in the server) or corks: the warmth is a hint,
    // never a failure.
    void corkQuietly(bool corked);
    void coolDown();
    void startIfWanted();
    // Arms the watch for the oldest request still unanswered, or disarms it.
    void watchAnswers();
    // Waits up to kReadySec until `done` holds; false when the time is up first.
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
    // Fires when the oldest request has waited kAnswerBoundSec for its answer.
    pa_time_event* m_answerWatch = nullptr;
    // When each request still unanswered was sent (the loop's real-time clock, µs), oldest
    // first: the server answers in order.
    std::deque<std::uint64_t> m_unanswered;
    // When the stream on its way was asked for; 0 once it is ready or gone.
    std::uint64_t m_streamAskedUsec = 0;
    // The server left a request unanswered for too long.
    bool m_stopped = false;
    AudioFormat m_format;
    // The format of the stream made once connected, when none was asked for yet.
    AudioFormat m_preparedFormat;
    AudioSource* m_source = nullptr;
    // The clip is to sound: written once the stream is ready.
    bool m_playing = false;
    // Samples were written since the stream was last flushed: the server may still hold some.
    bool m_written = false;
    // The stream runs (uncorked) without a clip, for one that is about to resume.
    bool m_warm = false;
    // Wakes a waiting call.
    std::mutex m_answerMutex;
    std::condition_variable m_answerChanged;
    bool m_answerCame = false;
};

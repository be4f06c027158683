#pragma once

#include <cstddef>

#include "AudioOutput.h"

struct pa_context;
struct pa_mainloop_api;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct timeval;

// A sound server through libpulse (PulseAudio, or the PulseAudio server of PipeWire). The server
// holds a tenth of a second or so ahead, so the event thread wakes a few times a second to top it
// up; a small pre-buffer lets the sound start quickly, a pause corks the stream at once, and a new
// clip or a tempo change flushes what the server still held. The connection and the stream are made
// at the first open(); while the stream is corked, the event thread sleeps on the server's socket.
class PulseOutput final : public AudioOutput {
public:
    PulseOutput() = default;
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void open(const AudioFormat& format, AudioSource& source) override;
    void setPaused(bool paused) override;
    void discardAhead() override;

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                        void* self);

    void connect();
    // Drops the stream and the connection and ends the loop's thread.
    void shutDown();
    void makeStream(const AudioFormat& format);
    // The lock is held for these.
    void writeWhatFits();
    void dropStream();
    void disconnect();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // Asks the source again soon when it had less than the server wanted.
    pa_time_event* m_retry = nullptr;
    AudioFormat m_format;
    AudioSource* m_source = nullptr;
    bool m_playing = false;
};

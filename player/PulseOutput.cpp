#include "PulseOutput.h"

#include <stdexcept>
#include <string>

#include <pulse/pulseaudio.h>

#include "AudioSource.h"

namespace {

// What the server keeps ahead of the sink: enough to wake only a few times a second. A tempo
// change flushes it, so it does not delay what is heard.
constexpr pa_usec_t kTargetUsec = 150'000;
// The server asks for more once this much has played; the worker's ring holds a little more.
constexpr pa_usec_t kRequestUsec = 40'000;
// Sound starts as soon as the server holds this much.
constexpr pa_usec_t kPrebufferUsec = 5'000;
// How soon the source is asked again when it had less than the server wanted (at the start of a
// clip, before the worker has decoded its first stretch).
constexpr pa_usec_t kRetryUsec = 2'000;

std::runtime_error pulseFailure(const char* what, pa_context* context) {
    return std::runtime_error(std::string(what) +
                              " (PulseAudio: " + pa_strerror(pa_context_errno(context)) + ")");
}

// Holds the event thread's lock for one scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) {
        pa_threaded_mainloop_lock(loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

}  // namespace

PulseOutput::~PulseOutput() {
    if (m_loop != nullptr) {
        shutDown();
    }
}

void PulseOutput::open(const AudioFormat& format, AudioSource& source) {
    if (m_loop == nullptr) {
        connect();
    }
    const LoopLock lock(m_loop);
    m_playing = false;
    m_source = &source;
    if (m_stream != nullptr && format == m_format &&
        pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        // The last clip's stretch still in the server goes; the stream is already corked.
        pa_operation_unref(pa_stream_flush(m_stream, nullptr, nullptr));
        return;
    }
    dropStream();
    makeStream(format);
}

void PulseOutput::connect() {
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) {
        throw std::runtime_error("Die Tonausgabe ließ sich nicht starten (PulseAudio)");
    }
    pa_threaded_mainloop_set_name(m_loop, "tonlotto-pulse");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "TonLotto");
    pa_context_set_state_callback(m_context, &PulseOutput::onContextState, this);
    bool ready = false;
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(m_loop) >= 0) {
        const LoopLock lock(m_loop);
        pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
        while (PA_CONTEXT_IS_GOOD(state = pa_context_get_state(m_context)) &&
               state != PA_CONTEXT_READY) {
            pa_threaded_mainloop_wait(m_loop);
        }
        ready = state == PA_CONTEXT_READY;
    }
    if (!ready) {
        const std::runtime_error failure = pulseFailure("Der Tonserver antwortet nicht", m_context);
        shutDown();
        throw failure;
    }
}

void PulseOutput::makeStream(const AudioFormat& format) {
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE,
                                      static_cast<std::uint32_t>(format.sampleRate),
                                      static_cast<std::uint8_t>(format.channels)};
    pa_channel_map channels{};
    pa_channel_map_init_extend(&channels, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    m_stream = pa_stream_new(m_context, "Ausschnitt", &sampleFormat, &channels);
    if (m_stream == nullptr) {
        throw pulseFailure("Der Tonserver nimmt keinen Ton an", m_context);
    }
    m_format = format;
    pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &PulseOutput::onWritable, this);
    const auto bytes = [&sampleFormat](pa_usec_t usec) {
        return static_cast<std::uint32_t>(pa_usec_to_bytes(usec, &sampleFormat));
    };
    const pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), bytes(kTargetUsec),
                                bytes(kPrebufferUsec), bytes(kRequestUsec),
                                static_cast<std::uint32_t>(-1)};
    // Latency adjusted: the target counts the sink's own buffer too, so a sink that would hold
    // seconds is asked to hold less.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    pa_stream_state_t state = PA_STREAM_UNCONNECTED;
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) >= 0) {
        while (PA_STREAM_IS_GOOD(state = pa_stream_get_state(m_stream)) &&
               state != PA_STREAM_READY) {
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    if (state != PA_STREAM_READY) {
        const std::runtime_error failure =
            pulseFailure("Der Tonserver nimmt keinen Ton an", m_context);
        dropStream();
        throw failure;
    }
}

void PulseOutput::setPaused(bool paused) {
    if (m_stream == nullptr) {
        return;
    }
    const LoopLock lock(m_loop);
    if (paused) {
        m_playing = false;
        if (m_retry != nullptr) {
            pa_threaded_mainloop_get_api(m_loop)->time_restart(m_retry, nullptr);
        }
        pa_operation_unref(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        return;
    }
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        throw pulseFailure("Die Verbindung zum Tonserver ist abgerissen", m_context);
    }
    m_playing = true;
    pa_operation_unref(pa_stream_cork(m_stream, 0, nullptr, nullptr));
    writeWhatFits();
}

void PulseOutput::discardAhead() {
    if (m_stream == nullptr) {
        return;
    }
    const LoopLock lock(m_loop);
    pa_operation_unref(pa_stream_flush(m_stream, nullptr, nullptr));
    writeWhatFits();
}

void PulseOutput::writeWhatFits() {
    if (!m_playing) {
        return;
    }
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(m_format.channels);
    std::size_t room = pa_stream_writable_size(m_stream);
    bool starved = false;
    while (room >= frameBytes && room != static_cast<std::size_t>(-1)) {
        void* data = nullptr;
        std::size_t bytes = room;
        if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || data == nullptr) {
            return;
        }
        const std::size_t frames = bytes / frameBytes;
        const std::size_t got = m_source->pull(static_cast<float*>(data), frames);
        if (got == 0) {
            pa_stream_cancel_write(m_stream);
            starved = true;
            break;
        }
        pa_stream_write(m_stream, data, got * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        room -= got * frameBytes;
        if (got < frames) {
            starved = true;
            break;
        }
    }
    // The server asks again only once it has played more; a source that is still decoding is
    // asked again soon. One that has ended is not: the stream runs dry and waits for the pause.
    if (starved && !m_source->drained()) {
        const pa_usec_t when = pa_rtclock_now() + kRetryUsec;
        if (m_retry == nullptr) {
            m_retry = pa_context_rttime_new(m_context, when, &PulseOutput::onRetry, this);
        } else {
            pa_context_rttime_restart(m_context, m_retry, when);
        }
    }
}

void PulseOutput::shutDown() {
    {
        const LoopLock lock(m_loop);
        dropStream();
        disconnect();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

void PulseOutput::dropStream() {
    if (m_retry != nullptr) {
        pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
        m_retry = nullptr;
    }
    if (m_stream != nullptr) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    m_format = {};
}

void PulseOutput::disconnect() {
    if (m_context != nullptr) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

void PulseOutput::onContextState(pa_context* /*context*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->m_loop, 0);
}

void PulseOutput::onStreamState(pa_stream* /*stream*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->m_loop, 0);
}

void PulseOutput::onWritable(pa_stream* /*stream*/, std::size_t /*bytes*/, void* self) {
    static_cast<PulseOutput*>(self)->writeWhatFits();
}

void PulseOutput::onRetry(pa_mainloop_api* /*api*/, pa_time_event* /*event*/,
                          const timeval* /*when*/, void* self) {
    static_cast<PulseOutput*>(self)->writeWhatFits();
}

#include "PulseOutput.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "AudioSource.h"

namespace {

// What the server keeps ahead of the sink: enough to wake only a few times a second. A tempo
// change flushes it, so it does not delay what is heard.
constexpr pa_usec_t kTargetUsec = 150'000;
// The server asks for more once this much has played; the worker's ring holds a little more.
constexpr pa_usec_t kRequestUsec = 40'000;
// Sound starts as soon as the server holds this much.
constexpr pa_usec_t kPrebufferUsec = 5'000;
constexpr auto kAnswerBoundUsec =
    static_cast<pa_usec_t>(PulseOutput::kAnswerBoundSec * static_cast<double>(PA_USEC_PER_SEC));
constexpr auto kWarmUsec =
    static_cast<pa_usec_t>(PulseOutput::kWarmSec * static_cast<double>(PA_USEC_PER_SEC));
// A server that answers this late is waited for with the waiting handler served in between; one
// that answers sooner (the usual case) is not, so a click's sound is not held up by painting.
constexpr pa_usec_t kWaitingSliceUsec = 50'000;

std::string pulseReason(int error) {
    return std::string(" (PulseAudio: ") + pa_strerror(error) + ")";
}

std::runtime_error pulseFailure(const char* what, pa_context* context) {
    return std::runtime_error(what + pulseReason(pa_context_errno(context)));
}

// What the desktop's mixer shows for the game's sound: its name, its menu entry's id and icon, and
// that a game plays it.
using Properties = std::unique_ptr<pa_proplist, decltype(&pa_proplist_free)>;
Properties gameProperties() {
    Properties properties(pa_proplist_new(), &pa_proplist_free);
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_NAME, "TonLotto");
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_ID, TONLOTTO_APP_ID);
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_ICON_NAME, TONLOTTO_APP_ID);
    pa_proplist_sets(properties.get(), PA_PROP_MEDIA_ROLE, "game");
    return properties;
}

SoundServerTimeout pulseTimeout() {
    return SoundServerTimeout("Der Tonserver antwortet nicht" + pulseReason(PA_ERR_TIMEOUT));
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

PulseOutput::PulseOutput() : m_refilledSignal(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PulseOutput::~PulseOutput() {
    if (m_loop != nullptr) {
        shutDown();
    }
    if (m_source != nullptr) {
        m_source->setRefilledHandler(nullptr);
    }
    if (m_refilledSignal >= 0) {
        close(m_refilledSignal);
    }
}

void PulseOutput::setWaitingHandler(std::function<void()> handler) {
    m_waitingHandler = std::move(handler);
}

void PulseOutput::open(const AudioFormat& format, AudioSource& source) {
    m_deadlineUsec = pa_rtclock_now() + kAnswerBoundUsec;
    if (m_loop != nullptr && !connectionAlive()) {
        // The server went away since the last clip (or is back after a restart): connect anew.
        shutDown();
    }
    if (m_loop == nullptr && !startConnecting()) {
        throw std::runtime_error("Die Tonausgabe ließ sich nicht starten (PulseAudio)");
    }
    awaitConnection();
    try {
        const LoopLock lock(m_loop);
        openStream(format);
        if (m_source != &source) {
            if (m_source != nullptr) {
                m_source->setRefilledHandler(nullptr);
            }
            // Runs on the source's thread: only a wake-up of the loop, which then writes.
            source.setRefilledHandler([signal = m_refilledSignal] { eventfd_write(signal, 1); });
        }
        m_source = &source;
    } catch (const std::runtime_error&) {
        shutDown();
        throw;
    }
}

bool PulseOutput::connectionAlive() const {
    const LoopLock lock(m_loop);
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
}

void PulseOutput::prepare(const AudioFormat& format) {
    if (m_loop != nullptr && !connectionAlive()) {
        shutDown();
    }
    if (m_loop == nullptr) {
        // Once connected, the context's state callback asks for the stream.
        m_preparedFormat = format;
        startConnecting();
        return;
    }
    const LoopLock lock(m_loop);
    m_preparedFormat = format;
    if (m_stream == nullptr && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        requestStream(format);
    }
}

void PulseOutput::warmUp() {
    if (m_loop == nullptr) {
        return;
    }
    const LoopLock lock(m_loop);
    const pa_usec_t endUsec = pa_rtclock_now() + kWarmUsec;
    if (m_warmthEnd == nullptr) {
        m_warmthEnd = pa_context_rttime_new(m_context, endUsec, &PulseOutput::onWarmthOver, this);
    } else {
        pa_context_rttime_restart(m_context, m_warmthEnd, endUsec);
    }
    m_warm = true;
    // A stream still being made is uncorked once it is ready.
    if (streamReady() && !m_playing) {
        corkQuietly(false);
    }
}

void PulseOutput::coolDown() {
    m_warm = false;
    if (streamReady() && !m_playing) {
        corkQuietly(true);
    }
}

void PulseOutput::corkQuietly(bool cork) {
    const auto letGo = [](pa_operation* operation) {
        if (operation != nullptr) {
            pa_operation_unref(operation);
        }
    };
    if (!cork && m_written) {
        // What a halted clip left in the server would sound: the warmth is silent.
        letGo(pa_stream_flush(m_stream, nullptr, nullptr));
        m_written = false;
    }
    letGo(pa_stream_cork(m_stream, cork ? 1 : 0, nullptr, nullptr));
}

void PulseOutput::openStream(const AudioFormat& format) {
    const bool wasPlaying = m_playing;
    m_playing = false;
    if (m_stream != nullptr && format == m_format &&
        PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        // A stream prepared before may still be on its way.
        awaitStream();
        // The last clip's stretch still in the server goes. A flush waits for the server's next
        // cycle where it runs a graph (PipeWire), so an empty stream is not flushed.
        if (wasPlaying && !m_warm &&
            !answered(pa_stream_cork(m_stream, 1, &PulseOutput::onAnswer, this))) {
            throw pulseTimeout();
        }
        if (m_written) {
            m_written = false;
            if (!answered(pa_stream_flush(m_stream, &PulseOutput::onAnswer, this))) {
                throw pulseTimeout();
            }
        }
        return;
    }
    dropStream();
    makeStream(format);
}

bool PulseOutput::startConnecting() {
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) {
        return false;
    }
    pa_threaded_mainloop_set_name(m_loop, "tonlotto-pulse");
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    m_context = pa_context_new_with_proplist(api, "TonLotto", gameProperties().get());
    if (m_context == nullptr) {
        shutDown();
        return false;
    }
    pa_context_set_state_callback(m_context, &PulseOutput::onContextState, this);
    if (m_refilledSignal >= 0) {
        m_refilledWatch =
            api->io_new(api, m_refilledSignal, PA_IO_EVENT_INPUT, &PulseOutput::onRefilled, this);
    }
    // A connection refused at once leaves the context failed, which awaitConnection() reports.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(m_loop) < 0) {
        shutDown();
        return false;
    }
    return true;
}

void PulseOutput::awaitConnection() {
    bool late = false;
    bool ready = false;
    {
        const LoopLock lock(m_loop);
        late = !waitFor([this] {
            const pa_context_state_t state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        ready = pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }
    if (!ready) {
        if (late) {
            shutDown();
            throw pulseTimeout();
        }
        const std::runtime_error failure = pulseFailure("Der Tonserver antwortet nicht", m_context);
        shutDown();
        throw failure;
    }
}

bool PulseOutput::requestStream(const AudioFormat& format) {
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE,
                                      static_cast<std::uint32_t>(format.sampleRate),
                                      static_cast<std::uint8_t>(format.channels)};
    pa_channel_map channels{};
    pa_channel_map_init_extend(&channels, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    m_stream = pa_stream_new_with_proplist(m_context, "Ausschnitt", &sampleFormat, &channels,
                                           gameProperties().get());
    if (m_stream == nullptr) {
        return false;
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
    return pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) >= 0;
}

void PulseOutput::makeStream(const AudioFormat& format) {
    if (!requestStream(format)) {
        throw pulseFailure("Der Tonserver nimmt keinen Ton an", m_context);
    }
    awaitStream();
}

void PulseOutput::awaitStream() {
    const bool inTime = waitFor([this] {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!inTime) {
        throw pulseTimeout();
    }
    if (!streamReady()) {
        throw pulseFailure("Der Tonserver nimmt keinen Ton an", m_context);
    }
}

bool PulseOutput::streamReady() const {
    return m_stream != nullptr && pa_context_get_state(m_context) == PA_CONTEXT_READY &&
           pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

void PulseOutput::setPaused(bool paused) {
    if (m_loop == nullptr) {
        return;
    }
    m_deadlineUsec = pa_rtclock_now() + kAnswerBoundUsec;
    bool lost = false;
    {
        const LoopLock lock(m_loop);
        if (paused) {
            if (!m_playing) {
                // Corked already (or never started): nothing to ask of the server.
                return;
            }
            m_playing = false;
            if (!streamReady()) {
                lost = true;
            } else if (m_warm) {
                // The stream runs on empty for the clip about to come.
                m_written = false;
                lost = !answered(pa_stream_flush(m_stream, &PulseOutput::onAnswer, this));
            } else {
                lost = !answered(pa_stream_cork(m_stream, 1, &PulseOutput::onAnswer, this));
            }
        } else if (streamReady()) {
            // Written before the answer is awaited, so the sound starts at once.
            pa_operation* uncork = pa_stream_cork(m_stream, 0, &PulseOutput::onAnswer, this);
            m_playing = true;
            writeWhatFits();
            lost = !answered(uncork);
        }
        // A stream that broke before the resume stays silent: the clip ends quietly and the next
        // open() connects anew.
    }
    if (lost) {
        shutDown();
        if (!paused) {
            throw pulseTimeout();
        }
    }
}

void PulseOutput::discardAhead() {
    if (m_loop == nullptr) {
        return;
    }
    m_deadlineUsec = pa_rtclock_now() + kAnswerBoundUsec;
    bool lost = false;
    {
        const LoopLock lock(m_loop);
        if (streamReady()) {
            pa_operation* flush = pa_stream_flush(m_stream, &PulseOutput::onAnswer, this);
            m_written = false;
            writeWhatFits();
            lost = !answered(flush);
        }
    }
    if (lost) {
        // The clip ends quietly; the next open() connects anew.
        shutDown();
    }
}

bool PulseOutput::answered(pa_operation* operation) {
    if (operation == nullptr) {
        return false;
    }
    waitFor([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    const pa_operation_state_t state = pa_operation_get_state(operation);
    if (state == PA_OPERATION_RUNNING) {
        pa_operation_cancel(operation);
    }
    pa_operation_unref(operation);
    return state == PA_OPERATION_DONE;
}

bool PulseOutput::waitFor(const std::function<bool()>& done) {
    // A timed wait of our own: the loop's time events would wake its thread once more after the
    // answer came, while the output is halted.
    const pa_usec_t startUsec = pa_rtclock_now();
    for (;;) {
        {
            const std::lock_guard<std::mutex> answer(m_answerMutex);
            m_answerCame = false;
        }
        if (done()) {
            return true;
        }
        const pa_usec_t nowUsec = pa_rtclock_now();
        if (nowUsec >= m_deadlineUsec) {
            return false;
        }
        const bool slow = nowUsec - startUsec >= kWaitingSliceUsec;
        const pa_usec_t untilUsec = std::min<pa_usec_t>(
            slow ? nowUsec + kWaitingSliceUsec : startUsec + kWaitingSliceUsec, m_deadlineUsec);
        // The callbacks that answer run on the loop's thread, which needs the lock.
        pa_threaded_mainloop_unlock(m_loop);
        {
            std::unique_lock<std::mutex> answer(m_answerMutex);
            m_answerChanged.wait_for(answer, std::chrono::microseconds(untilUsec - nowUsec),
                                     [this] { return m_answerCame; });
        }
        if (slow && m_waitingHandler) {
            m_waitingHandler();
        }
        pa_threaded_mainloop_lock(m_loop);
    }
}

void PulseOutput::answerCame() {
    {
        const std::lock_guard<std::mutex> answer(m_answerMutex);
        m_answerCame = true;
    }
    m_answerChanged.notify_all();
}

void PulseOutput::writeWhatFits() {
    if (!m_playing) {
        return;
    }
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(m_format.channels);
    // The server asks again only once it has played more. A source that had less than it wanted
    // tells when it has more (onRefilled); one that has ended does not, and the stream runs dry
    // until the pause.
    std::size_t room = pa_stream_writable_size(m_stream);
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
            return;
        }
        if (pa_stream_write(m_stream, data, got * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return;
        }
        m_written = true;
        room -= got * frameBytes;
        if (got < frames) {
            return;
        }
    }
}

void PulseOutput::shutDown() {
    {
        const LoopLock lock(m_loop);
        dropStream();
        if (m_warmthEnd != nullptr) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_warmthEnd);
            m_warmthEnd = nullptr;
        }
        m_warm = false;
        if (m_refilledWatch != nullptr) {
            pa_threaded_mainloop_get_api(m_loop)->io_free(m_refilledWatch);
            m_refilledWatch = nullptr;
        }
        disconnect();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    m_playing = false;
}

void PulseOutput::dropStream() {
    if (m_stream != nullptr) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    m_written = false;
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

void PulseOutput::onContextState(pa_context* context, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (pa_context_get_state(context) == PA_CONTEXT_READY && output->m_stream == nullptr &&
        output->m_preparedFormat.sampleRate > 0) {
        // A refusal shows when open() waits for the stream.
        output->requestStream(output->m_preparedFormat);
    }
    output->answerCame();
}

void PulseOutput::onStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (pa_stream_get_state(stream) == PA_STREAM_READY && output->m_warm && !output->m_playing) {
        output->corkQuietly(false);
    }
    output->answerCame();
}

void PulseOutput::onWarmthOver(pa_mainloop_api* /*api*/, pa_time_event* /*event*/,
                               const timeval* /*when*/, void* self) {
    static_cast<PulseOutput*>(self)->coolDown();
}

void PulseOutput::onAnswer(pa_stream* /*stream*/, int /*success*/, void* self) {
    static_cast<PulseOutput*>(self)->answerCame();
}

void PulseOutput::onWritable(pa_stream* /*stream*/, std::size_t /*bytes*/, void* self) {
    static_cast<PulseOutput*>(self)->writeWhatFits();
}

void PulseOutput::onRefilled(pa_mainloop_api* /*api*/, pa_io_event* /*event*/, int fd,
                             pa_io_event_flags_t /*events*/, void* self) {
    eventfd_t signals = 0;
    eventfd_read(fd, &signals);
    static_cast<PulseOutput*>(self)->writeWhatFits();
}

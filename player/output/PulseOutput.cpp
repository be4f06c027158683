#include "PulseOutput.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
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
constexpr auto toUsec(double seconds) {
    return static_cast<pa_usec_t>(seconds * static_cast<double>(PA_USEC_PER_SEC));
}
constexpr pa_usec_t kReadyUsec = toUsec(PulseOutput::kReadySec);
constexpr pa_usec_t kAnswerBoundUsec = toUsec(PulseOutput::kAnswerBoundSec);
constexpr pa_usec_t kWarmUsec = toUsec(PulseOutput::kWarmSec);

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

OutputNotAnswering pulseTimeout() {
    return OutputNotAnswering("Der Tonserver antwortet nicht" + pulseReason(PA_ERR_TIMEOUT));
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

void PulseOutput::open(const AudioFormat& format, AudioSource& source) {
    if (!connectAnewIfLost(format)) {
        throw std::runtime_error("Die Tonausgabe ließ sich nicht starten (PulseAudio)");
    }
    std::optional<std::runtime_error> failure;
    {
        const LoopLock lock(m_loop);
        m_preparedFormat = format;
        // A stream still on its way once connected starts to sound when it is ready.
        const bool inTime = waitFor([this] {
            const pa_context_state_t state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state != PA_CONTEXT_READY) {
            // Still connecting: the server is stopped or busy, and the connection goes on in the
            // background for the next clip.
            if (!inTime) {
                throw pulseTimeout();
            }
            failure = pulseFailure("Der Tonserver antwortet nicht", m_context);
        } else {
            try {
                openStream(format);
            } catch (const std::runtime_error& refused) {
                failure = refused;
            }
        }
        if (!failure) {
            if (m_source != &source) {
                if (m_source != nullptr) {
                    m_source->setRefilledHandler(nullptr);
                }
                // Runs on the source's thread: only a wake-up of the loop, which then writes.
                source.setRefilledHandler(
                    [signal = m_refilledSignal] { eventfd_write(signal, 1); });
            }
            m_source = &source;
            return;
        }
    }
    // Refused: the next open() connects anew.
    shutDown();
    throw *failure;
}

bool PulseOutput::connectAnewIfLost(const AudioFormat& format) {
    if (m_loop != nullptr) {
        bool lost = false;
        {
            const LoopLock lock(m_loop);
            lost = connectionLost();
        }
        if (lost) {
            // Gone since the last clip, back after a restart, or stopped: connect anew.
            shutDown();
        }
    }
    if (m_loop == nullptr) {
        // Once connected, the context's state callback asks for the stream.
        m_preparedFormat = format;
        return startConnecting();
    }
    return true;
}

bool PulseOutput::connectionLost() const {
    return m_stopped || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
}

void PulseOutput::prepare(const AudioFormat& format) {
    const bool connecting = m_loop == nullptr;
    if (!connectAnewIfLost(format) || connecting) {
        return;
    }
    const LoopLock lock(m_loop);
    m_preparedFormat = format;
    if (m_stream == nullptr && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        // A refusal shows at open().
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

void PulseOutput::corkQuietly(bool corked) {
    if (!corked && m_written) {
        // What a halted clip left in the server would sound: the warmth is silent.
        flush();
    }
    cork(corked);
}

void PulseOutput::openStream(const AudioFormat& format) {
    const bool wasPlaying = m_playing;
    m_playing = false;
    if (m_stream != nullptr && format == m_format &&
        PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        // The last clip's stretch still in the server goes. A flush is answered only at the next
        // cycle where the server runs a graph (PipeWire), so an empty stream is not flushed; the
        // clip's first samples go after it on the same connection, so nothing waits for it.
        if (streamReady()) {
            if (wasPlaying && !m_warm) {
                cork(true);
            }
            if (m_written) {
                flush();
            }
        }
        return;
    }
    dropStream();
    if (!requestStream(format)) {
        throw pulseFailure("Der Tonserver nimmt keinen Ton an", m_context);
    }
    // Made within a frame or two as a rule; a stream the server refuses at once is told now,
    // one that is slower starts to sound once it is ready.
    waitFor([this] { return pa_stream_get_state(m_stream) != PA_STREAM_CREATING; });
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        throw pulseFailure("Der Tonserver nimmt keinen Ton an", m_context);
    }
}

bool PulseOutput::startConnecting() {
    m_stopped = false;
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) {
        return false;
    }
    pa_threaded_mainloop_set_name(m_loop, "tonlotto-pulse");
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    // Samples go over the socket: a pool shared with the server would map 64 MB or more of
    // address space into the game, more than all else it holds, for a stream that carries a few
    // hundred kilobytes a second.
    const Properties properties = gameProperties();
    pa_proplist_sets(properties.get(), PA_PROP_CONTEXT_FORCE_DISABLE_SHM, "yes");
    m_context = pa_context_new_with_proplist(api, "TonLotto", properties.get());
    if (m_context == nullptr) {
        shutDown();
        return false;
    }
    pa_context_set_state_callback(m_context, &PulseOutput::onContextState, this);
    if (m_refilledSignal >= 0) {
        m_refilledWatch =
            api->io_new(api, m_refilledSignal, PA_IO_EVENT_INPUT, &PulseOutput::onRefilled, this);
    }
    // A connection refused at once leaves the context failed, which open() reports.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(m_loop) < 0) {
        shutDown();
        return false;
    }
    return true;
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
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        return false;
    }
    m_streamAskedUsec = pa_rtclock_now();
    watchAnswers();
    return true;
}

bool PulseOutput::streamReady() const {
    return m_stream != nullptr && pa_context_get_state(m_context) == PA_CONTEXT_READY &&
           pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

void PulseOutput::setPaused(bool paused) {
    if (m_loop == nullptr) {
        return;
    }
    const LoopLock lock(m_loop);
    if (paused) {
        if (!m_playing) {
            // Corked already (or never started): nothing to ask of the server.
            return;
        }
        m_playing = false;
        if (!streamReady()) {
            return;
        }
        if (m_warm) {
            // The stream runs on empty for the clip about to come.
            flush();
        } else {
            cork(true);
        }
        return;
    }
    m_playing = true;
    // A stream still on its way starts once it is ready; one that broke stays silent: the clip
    // ends quietly and the next open() connects anew.
    startIfWanted();
}

void PulseOutput::startIfWanted() {
    if (m_playing && streamReady()) {
        // Written right after the uncork, so the sound starts at once.
        cork(false);
        writeWhatFits();
    }
}

void PulseOutput::discardAhead() {
    if (m_loop == nullptr) {
        return;
    }
    const LoopLock lock(m_loop);
    if (streamReady()) {
        flush();
        writeWhatFits();
    }
}

void PulseOutput::cork(bool corked) {
    ask(pa_stream_cork(m_stream, corked ? 1 : 0, &PulseOutput::onAnswer, this));
}

void PulseOutput::flush() {
    m_written = false;
    ask(pa_stream_flush(m_stream, &PulseOutput::onAnswer, this));
}

void PulseOutput::ask(pa_operation* operation) {
    // Refused at once only when the connection broke, which the next open() finds.
    if (operation == nullptr) {
        return;
    }
    // The context keeps the request until its answer comes or the stream goes.
    pa_operation_unref(operation);
    m_unanswered.push_back(pa_rtclock_now());
    watchAnswers();
}

void PulseOutput::watchAnswers() {
    std::uint64_t oldestUsec = m_unanswered.empty() ? 0 : m_unanswered.front();
    if (m_streamAskedUsec != 0 && (oldestUsec == 0 || m_streamAskedUsec < oldestUsec)) {
        oldestUsec = m_streamAskedUsec;
    }
    if (oldestUsec == 0) {
        if (m_answerWatch != nullptr) {
            pa_context_rttime_restart(m_context, m_answerWatch, PA_USEC_INVALID);
        }
        return;
    }
    const pa_usec_t dueUsec = oldestUsec + kAnswerBoundUsec;
    if (m_answerWatch == nullptr) {
        m_answerWatch =
            pa_context_rttime_new(m_context, dueUsec, &PulseOutput::onAnswerOverdue, this);
    } else {
        pa_context_rttime_restart(m_context, m_answerWatch, dueUsec);
    }
}

bool PulseOutput::waitFor(const std::function<bool()>& done) {
    // A timed wait of our own: the loop's time events would wake its thread once more after the
    // answer came, while the output is halted.
    const pa_usec_t deadlineUsec = pa_rtclock_now() + kReadyUsec;
    for (;;) {
        {
            const std::lock_guard<std::mutex> answer(m_answerMutex);
            m_answerCame = false;
        }
        if (done()) {
            return true;
        }
        const pa_usec_t nowUsec = pa_rtclock_now();
        if (nowUsec >= deadlineUsec) {
            return false;
        }
        // The callbacks that answer run on the loop's thread, which needs the lock.
        pa_threaded_mainloop_unlock(m_loop);
        {
            std::unique_lock<std::mutex> answer(m_answerMutex);
            m_answerChanged.wait_for(answer, std::chrono::microseconds(deadlineUsec - nowUsec),
                                     [this] { return m_answerCame; });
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
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        for (pa_time_event** event : {&m_warmthEnd, &m_answerWatch}) {
            if (*event != nullptr) {
                api->time_free(*event);
                *event = nullptr;
            }
        }
        m_warm = false;
        if (m_refilledWatch != nullptr) {
            api->io_free(m_refilledWatch);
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
    // The requests on the stream went with it, unanswered.
    m_unanswered.clear();
    m_streamAskedUsec = 0;
    if (m_context != nullptr) {
        watchAnswers();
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
    if (pa_stream_get_state(stream) != PA_STREAM_CREATING && output->m_streamAskedUsec != 0) {
        output->m_streamAskedUsec = 0;
        output->watchAnswers();
    }
    if (pa_stream_get_state(stream) == PA_STREAM_READY) {
        if (output->m_playing) {
            output->startIfWanted();
        } else if (output->m_warm) {
            output->corkQuietly(false);
        }
    }
    output->answerCame();
}

void PulseOutput::onWarmthOver(pa_mainloop_api* /*api*/, pa_time_event* /*event*/,
                               const timeval* /*when*/, void* self) {
    static_cast<PulseOutput*>(self)->coolDown();
}

void PulseOutput::onAnswerOverdue(pa_mainloop_api* /*api*/, pa_time_event* /*event*/,
                                  const timeval* /*when*/, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    // Heard of nothing more since: the clip ends quietly, and the next open() connects anew.
    output->m_stopped = true;
    output->m_playing = false;
    output->answerCame();
}

void PulseOutput::onAnswer(pa_stream* /*stream*/, int /*success*/, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (!output->m_unanswered.empty()) {
        output->m_unanswered.pop_front();
    }
    output->watchAnswers();
    output->answerCame();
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

#include "MediaPlayer.h"

#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>

#include "PlaybackWorker.h"

#include "player/decode/ClipTags.h"
#include "player/decode/FfmpegModule.h"
#include "player/decode/OpenAudioStream.h"
#include "player/output/AudioOutput.h"

namespace {

constexpr double kMinRate = 0.25;
constexpr double kMaxRate = 4.0;

}  // namespace

struct MediaPlayer::Impl {
    std::unique_ptr<AudioOutput> output;
    ClipOpener openClip;
    std::function<void(const QString&)> outputFailureHandler;
    std::string fileName;
    // The clip assigned last has been opened or refused, or none is assigned: nothing to open.
    bool opened = true;
    double rate = 1.0;
    Loudness loudness = Loudness::Matched;

    // The clip assigned last, waiting for its first play(); the worker owns it from then on.
    std::unique_ptr<AudioStream> pendingClip;
    std::optional<AudioFormat> loadedFormat;
    // What the next clip is likely in: the last one's format, CD audio before the first.
    AudioFormat likelyFormat{44100, 2};
    std::optional<ClipTags> tags;

    // Started at the first play(), so a player that only reads tags runs no thread.
    std::unique_ptr<PlaybackWorker> worker;
    // The output is open for the clip the worker holds.
    bool outputOpen = false;
    // The output failed and has not worked since: its failure was told.
    bool outputFailed = false;

    // Runs `step` on the output; false when it throws, the failure told at the first of an
    // outage.
    bool onOutput(const std::function<void()>& step);
};

bool MediaPlayer::Impl::onOutput(const std::function<void()>& step) {
    try {
        step();
        outputFailed = false;
        return true;
    } catch (const std::bad_alloc&) {
        // Out of memory is no failure of the step: the game ends (Game).
        throw;
    } catch (const std::exception& failure) {
        const bool told = outputFailed;
        outputFailed = true;
        outputOpen = false;
        if (!told && outputFailureHandler) {
            outputFailureHandler(QString::fromUtf8(failure.what()));
        }
        return false;
    }
}

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, Loudness loudness,
                         ClipOpener openClip)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->output = std::move(output);
    m_impl->loudness = loudness;
    m_impl->openClip = openClip ? std::move(openClip) : ClipOpener(&openAudioStream);
}

MediaPlayer::~MediaPlayer() {
    // The output stops pulling before the worker it pulls from goes.
    halt();
    m_impl->output.reset();
    m_impl->worker.reset();
}

const std::string& MediaPlayer::fileName() const {
    return m_impl->fileName;
}

void MediaPlayer::setFileName(const std::string& path) {
    halt();
    Impl& d = *m_impl;
    d.fileName = path;
    d.opened = path.empty();
    d.pendingClip.reset();
    d.loadedFormat.reset();
    d.tags.reset();
    if (d.worker) {
        d.worker->unload();
    }
}

// A refused clip leaves the player unloaded while fileName() still gives back the text assigned.
void MediaPlayer::open() {
    Impl& d = *m_impl;
    if (d.opened) {
        return;
    }
    d.opened = true;
    d.pendingClip = d.openClip(d.fileName);
    d.loadedFormat = d.pendingClip->format();
}

double MediaPlayer::rate() const {
    return m_impl->rate;
}

void MediaPlayer::setRate(double rate) {
    if (!std::isfinite(rate) || rate < kMinRate || rate > kMaxRate) {
        throw std::runtime_error("Die Wiedergabegeschwindigkeit " + std::to_string(rate) +
                                 " wird nicht unterstützt.");
    }
    Impl& d = *m_impl;
    const bool changed = rate != d.rate;
    d.rate = rate;
    if (d.worker) {
        d.worker->setTempo(rate);
        if (changed && d.outputOpen) {
            d.output->discardAhead();
        }
    }
}

void MediaPlayer::play() {
    open();
    Impl& d = *m_impl;
    if (!d.loadedFormat) {
        return;
    }
    if (!d.worker) {
        d.worker = std::make_unique<PlaybackWorker>(d.loudness == Loudness::Matched);
        d.worker->setTempo(d.rate);
    }
    if (d.worker->outOfMemory()) {
        throw std::bad_alloc();
    }
    if (d.pendingClip) {
        // The halted output pulls nothing, so the clip is decoded while the output opens (a sound
        // server may take milliseconds to make its stream) and the first stretch is ready when
        // it resumes. The output lets go of what it still holds of the last clip.
        d.worker->load(std::move(d.pendingClip));
        d.worker->setRunning(true);
        d.likelyFormat = *d.loadedFormat;
        d.outputOpen = d.onOutput([&d] { d.output->open(*d.loadedFormat, *d.worker); });
    }
    // Without an output there is nobody to decode for.
    if (d.outputOpen) {
        d.worker->setRunning(true);
    }
    if (!d.outputOpen || !d.onOutput([&d] { d.output->setPaused(false); })) {
        d.worker->setRunning(false);
    }
}

void MediaPlayer::halt() {
    Impl& d = *m_impl;
    if (d.outputOpen) {
        d.output->setPaused(true);
    }
    if (d.worker) {
        d.worker->setRunning(false);
    }
}

QString MediaPlayer::clipInfo(ClipInfoKind kind) {
    open();
    Impl& d = *m_impl;
    if (!d.loadedFormat || (kind != kClipAuthor && kind != kClipTitle)) {
        return {};
    }
    if (!d.tags) {
        d.tags = ClipTags::read(d.fileName);
    }
    return kind == kClipAuthor ? d.tags->author : d.tags->title;
}

void MediaPlayer::prepareOutput() {
    m_impl->output->prepare(m_impl->likelyFormat);
}

void MediaPlayer::loadDecodersAhead() {
    loadFfmpegModuleAhead();
}

void MediaPlayer::warmUpOutput() {
    Impl& d = *m_impl;
    // After an outage the output connects anew.
    d.output->prepare(d.likelyFormat);
    d.output->warmUp();
}

void MediaPlayer::setOutputFailureHandler(std::function<void(const QString& reason)> handler) {
    m_impl->outputFailureHandler = std::move(handler);
}

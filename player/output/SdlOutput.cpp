#include "SdlOutput.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include <SDL.h>

#include "AudioSource.h"
#include "SdlModule.h"

namespace {

// About 10 ms per callback: short enough that halting and tempo changes are heard at once.
Uint16 periodFrames(int sampleRate) {
    return static_cast<Uint16>(
        std::bit_ceil(static_cast<unsigned>(std::max(sampleRate / 100, 64))));
}

std::runtime_error sdlFailure(const char* what) {
    return std::runtime_error(std::string(what) + " (SDL: " + SDL_GetError() + ")");
}

}  // namespace

SdlOutput::~SdlOutput() {
    closeDevice();
    if (m_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlOutput::open(const AudioFormat& format, AudioSource& source) {
    if (!m_sdlStarted) {
        // SDL must leave Ctrl+C and SIGTERM to the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // What a sound server reached through SDL shows in the desktop's mixer.
        SDL_SetHint(SDL_HINT_APP_NAME, "TonLotto");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "TonLotto");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Ausschnitt");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            throw sdlFailure("Die Tonausgabe ließ sich nicht starten");
        }
        m_sdlStarted = true;
    }
    closeDevice();
    m_source = &source;
    m_format = format;
    // Opened here, paused, so that a missing device is told at the first play.
    openDevice();
}

void SdlOutput::setPaused(bool paused) {
    if (m_source == nullptr) {
        return;
    }
    if (paused) {
        // Closing joins SDL's audio thread: no callback runs past this point, and nothing wakes
        // while nothing plays.
        closeDevice();
    } else {
        if (m_device == 0) {
            openDevice();
        }
        SDL_PauseAudioDevice(m_device, 0);
    }
}

void SdlOutput::openDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = m_format.sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(m_format.channels);
    wanted.samples = periodFrames(m_format.sampleRate);
    wanted.callback = &SdlOutput::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to whatever the card wants.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        throw sdlFailure("Das Audiogerät ließ sich nicht öffnen");
    }
}

void SdlOutput::callback(void* self, std::uint8_t* stream, int length) {
    auto* output = static_cast<SdlOutput*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    const auto perFrame = static_cast<std::size_t>(output->m_format.channels);
    const std::size_t frames = static_cast<std::size_t>(length) / sizeof(float) / perFrame;
    const std::size_t got =
        output->m_source != nullptr ? output->m_source->pull(samples, frames) : 0;
    std::fill(samples + got * perFrame, samples + frames * perFrame, 0.0F);
}

void SdlOutput::closeDevice() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
}

namespace {

std::unique_ptr<AudioOutput> makeOutput() {
    return std::make_unique<SdlOutput>();
}

constexpr SdlModule kModule{makeOutput};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SdlModule* tonlottoSdlModule() {
    return &kModule;
}

#pragma once

#include <cstdint>
#include <memory>

#include "AudioOutput.h"

// The sound card, through SDL2: the fallback where no sound server answers, and SDL's dummy and
// disk drivers for tests. SDL's audio starts at the first open(), so a player that is never
// played opens no device; the device is open only while the output is resumed, so SDL's audio
// thread does not run between snippets. The callback only copies from the source.
class SdlOutput final : public AudioOutput {
public:
    SdlOutput() = default;
    ~SdlOutput() override;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    void open(const AudioFormat& format, AudioSource& source) override;
    void setPaused(bool paused) override;

private:
    static void callback(void* self, std::uint8_t* stream, int length);
    void openDevice();
    void closeDevice();

    bool m_sdlStarted = false;
    std::uint32_t m_device = 0;
    AudioFormat m_format;
    AudioSource* m_source = nullptr;
};

// An output that loads SDL (a module of its own, so that start-up does not load SDL's libraries)
// and opens an SdlOutput at its first open().
std::unique_ptr<AudioOutput> makeSdlOutput();

// The player's side of the SDL module: an output that loads it at the first open().
#include <memory>

#include "SdlModule.h"
#include "SdlOutput.h"

#include "player/PrivateModule.h"

namespace {

const SdlModule& sdlModule() {
    using Entry = decltype(&tonlottoSdlModule);
    static PrivateModule module("libtonlotto-sdl.so");
    static const SdlModule* const entry =
        reinterpret_cast<Entry>(module.symbol(TONLOTTO_SDL_ENTRY))();
    return *entry;
}

class LateSdlOutput final : public AudioOutput {
public:
    void open(const AudioFormat& format, AudioSource& source) override {
        if (!m_card) {
            m_card = sdlModule().makeOutput();
        }
        m_card->open(format, source);
    }

    // Before the first open() nothing plays, so there is nothing to pause or resume.
    void setPaused(bool paused) override {
        if (m_card) {
            m_card->setPaused(paused);
        }
    }

private:
    std::unique_ptr<AudioOutput> m_card;
};

}  // namespace

std::unique_ptr<AudioOutput> makeSdlOutput() {
    return std::make_unique<LateSdlOutput>();
}

#include "SystemOutput.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "PulseOutput.h"
#include "SdlOutput.h"

namespace {

// The server first, the card if the server refuses, for every clip anew.
class ServerOrCardOutput final : public AudioOutput {
public:
    void open(const AudioFormat& format, AudioSource& source) override {
        std::string serverFailure;
        try {
            m_server.open(format, source);
            choose(&m_server);
            return;
        } catch (const SoundServerTimeout&) {
            // A server is there but stopped or busy; SDL would reach it too and hang.
            choose(nullptr);
            throw;
        } catch (const std::runtime_error& failure) {
            serverFailure = failure.what();
        }
        try {
            m_card->open(format, source);
            choose(m_card.get());
        } catch (const std::runtime_error& failure) {
            choose(nullptr);
            throw std::runtime_error(serverFailure + "; " + failure.what());
        }
    }

    void setPaused(bool paused) override {
        if (m_chosen != nullptr) {
            m_chosen->setPaused(paused);
        }
    }

    void discardAhead() override {
        if (m_chosen != nullptr) {
            m_chosen->discardAhead();
        }
    }

    // Only the server is got ready ahead: the card is opened only when no server answers.
    void prepare(const AudioFormat& format) override { m_server.prepare(format); }

    void warmUp() override { m_server.warmUp(); }

private:
    // The output the clip plays on; the other one lets go of its device.
    void choose(AudioOutput* output) {
        if (m_chosen != nullptr && m_chosen != output) {
            m_chosen->setPaused(true);
        }
        m_chosen = output;
    }

    PulseOutput m_server;
    std::unique_ptr<AudioOutput> m_card = makeSdlOutput();
    AudioOutput* m_chosen = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> makeSystemOutput() {
    if (std::getenv("SDL_AUDIODRIVER") != nullptr) {
        return makeSdlOutput();
    }
    return std::make_unique<ServerOrCardOutput>();
}

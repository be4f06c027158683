#include "SystemOutput.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "PulseOutput.h"
#include "SdlOutput.h"

namespace {

// The server first, the card if the server does not answer; the first that opens stays.
class ServerOrCardOutput final : public AudioOutput {
public:
    void open(const AudioFormat& format, AudioSource& source) override {
        if (m_chosen == nullptr) {
            try {
                m_server.open(format, source);
                m_chosen = &m_server;
                return;
            } catch (const SoundServerTimeout&) {
                // A server is there but frozen; SDL would reach it too and hang. The next open()
                // asks the server again.
                throw;
            } catch (const std::runtime_error& failure) {
                m_serverFailure = failure.what();
                m_chosen = m_card.get();
            }
        }
        try {
            m_chosen->open(format, source);
        } catch (const std::runtime_error& failure) {
            if (m_serverFailure.empty()) {
                throw;
            }
            throw std::runtime_error(m_serverFailure + "; " + failure.what());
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
    void prepare(const AudioFormat& format) override {
        if (m_chosen != m_card.get()) {
            m_server.prepare(format);
        }
    }

    void warmUp() override {
        if (m_chosen != m_card.get()) {
            m_server.warmUp();
        }
    }

    void setWaitingHandler(std::function<void()> handler) override {
        m_server.setWaitingHandler(std::move(handler));
    }

private:
    PulseOutput m_server;
    std::unique_ptr<AudioOutput> m_card = makeSdlOutput();
    AudioOutput* m_chosen = nullptr;
    std::string m_serverFailure;
};

}  // namespace

std::unique_ptr<AudioOutput> makeSystemOutput() {
    if (std::getenv("SDL_AUDIODRIVER") != nullptr) {
        return makeSdlOutput();
    }
    return std::make_unique<ServerOrCardOutput>();
}

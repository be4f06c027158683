#include "OutputChoice.h"

#include <algorithm>
#include <stdexcept>

namespace {

class FirstOpeningOutput final : public AudioOutput {
public:
    explicit FirstOpeningOutput(const std::vector<OutputBackend>& backends) {
        for (const OutputBackend& backend : backends) {
            m_outputs.push_back(backend.make());
        }
    }

    void open(const AudioFormat& format, AudioSource& source) override {
        std::string reasons;
        for (const std::unique_ptr<AudioOutput>& output : m_outputs) {
            try {
                output->open(format, source);
                choose(output.get());
                return;
            } catch (const OutputNotAnswering&) {
                choose(nullptr);
                throw;
            } catch (const std::runtime_error& failure) {
                reasons += (reasons.empty() ? "" : "; ") + std::string(failure.what());
            }
        }
        choose(nullptr);
        throw std::runtime_error(reasons);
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

    void prepare(const AudioFormat& format) override { m_outputs.front()->prepare(format); }

    void warmUp() override { m_outputs.front()->warmUp(); }

private:
    // The output the clip plays on; the one before lets go of its device.
    void choose(AudioOutput* output) {
        if (m_chosen != nullptr && m_chosen != output) {
            m_chosen->setPaused(true);
        }
        m_chosen = output;
    }

    std::vector<std::unique_ptr<AudioOutput>> m_outputs;
    AudioOutput* m_chosen = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> chooseOutput(const std::vector<OutputBackend>& backends,
                                          const std::string& forced) {
    const auto named =
        std::find_if(backends.begin(), backends.end(),
                     [&](const OutputBackend& backend) { return backend.name == forced; });
    if (named != backends.end()) {
        return named->make();
    }
    return std::make_unique<FirstOpeningOutput>(backends);
}

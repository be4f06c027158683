#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/output/AudioSource.h"
#include "player/output/OutputChoice.h"
#include "player/output/SystemOutput.h"

namespace {

enum class Answer { Opens, Refuses, DoesNotAnswer };

// What one fake backend is told to do and what was asked of it.
struct Backend {
    std::string refusal;
    Answer answer = Answer::Opens;
    int made = 0;
    int opens = 0;
    int prepares = 0;
    int warmUps = 0;
    bool resumed = false;
};

class FakeOutput final : public AudioOutput {
public:
    explicit FakeOutput(Backend& backend) : m_backend(backend) {}

    void open(const AudioFormat& /*format*/, AudioSource& /*source*/) override {
        ++m_backend.opens;
        m_backend.resumed = false;
        switch (m_backend.answer) {
            case Answer::Opens:
                return;
            case Answer::Refuses:
                throw std::runtime_error(m_backend.refusal);
            case Answer::DoesNotAnswer:
                throw OutputNotAnswering("Der Tonserver antwortet nicht (PulseAudio: Timeout)");
        }
    }
    void setPaused(bool paused) override { m_backend.resumed = !paused; }
    void prepare(const AudioFormat& /*format*/) override { ++m_backend.prepares; }
    void warmUp() override { ++m_backend.warmUps; }

private:
    Backend& m_backend;
};

class SilentSource final : public AudioSource {
public:
    std::size_t pull(float* /*out*/, std::size_t /*frames*/) noexcept override { return 0; }
    bool drained() const noexcept override { return true; }
    void setRefilledHandler(std::function<void()> /*handler*/) override {}
};

// Sets an environment variable for one test and puts back what was there.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentVariable() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The game's two backends, faked: the server first, then the card.
class OutputChoiceTest : public ::testing::Test {
protected:
    std::unique_ptr<AudioOutput> choose(const std::string& forced = "") {
        return chooseOutput({backend("PulseAudio", m_server), backend("SDL", m_card)}, forced);
    }

    static OutputBackend backend(const std::string& name, Backend& fake) {
        return {name, [&fake] {
                    ++fake.made;
                    return std::make_unique<FakeOutput>(fake);
                }};
    }

    // Opens a clip and resumes it; the failure's text, or empty when it opened.
    static std::string play(AudioOutput& output) {
        SilentSource source;
        try {
            output.open(kCdAudio, source);
        } catch (const std::runtime_error& failure) {
            output.setPaused(false);
            return failure.what();
        }
        output.setPaused(false);
        return {};
    }

    static constexpr AudioFormat kCdAudio{44100, 2};
    Backend m_server{"Der Tonserver antwortet nicht (PulseAudio: Connection refused)"};
    Backend m_card{"Das Audiogerät ließ sich nicht öffnen (SDL: ALSA: Couldn't open audio device)"};
};

struct ChoiceCase {
    const char* name;
    Answer server;
    Answer card;
    bool serverPlays;
    bool cardOpened;
    bool cardPlays;
    const char* failure;
};

// Each clip goes to the first backend that opens; one that does not answer ends the search, and
// when every one refuses the failure names both reasons, in the form the game's box reads.
TEST_F(OutputChoiceTest, TheClipPlaysOnTheFirstBackendThatOpens) {
    for (const ChoiceCase& c : {
             ChoiceCase{"server opens", Answer::Opens, Answer::Opens, true, false, false, ""},
             ChoiceCase{"server refuses", Answer::Refuses, Answer::Opens, false, true, true, ""},
             ChoiceCase{"server does not answer", Answer::DoesNotAnswer, Answer::Opens, false,
                        false, false, "Der Tonserver antwortet nicht (PulseAudio: Timeout)"},
             ChoiceCase{"both refuse", Answer::Refuses, Answer::Refuses, false, true, false,
                        "Der Tonserver antwortet nicht (PulseAudio: Connection refused); Das "
                        "Audiogerät ließ sich nicht öffnen (SDL: ALSA: Couldn't open audio "
                        "device)"},
         }) {
        SCOPED_TRACE(c.name);
        m_server = Backend{m_server.refusal, c.server};
        m_card = Backend{m_card.refusal, c.card};
        const std::unique_ptr<AudioOutput> output = choose();

        EXPECT_EQ(play(*output), c.failure);
        EXPECT_EQ(m_server.opens, 1);
        EXPECT_EQ(m_server.resumed, c.serverPlays);
        EXPECT_EQ(m_card.opens, c.cardOpened ? 1 : 0);
        EXPECT_EQ(m_card.resumed, c.cardPlays);
    }
}

TEST_F(OutputChoiceTest, ANotAnsweringServerIsThrownAsSuchToTheCaller) {
    m_server.answer = Answer::DoesNotAnswer;
    const std::unique_ptr<AudioOutput> output = choose();
    SilentSource source;

    EXPECT_THROW(output->open(kCdAudio, source), OutputNotAnswering);
}

// The server is asked first for every clip: one that comes back, or answers again, is heard
// from the next clip on, and the output the clip before played on lets go of its device.
TEST_F(OutputChoiceTest, EveryNewClipAsksTheServerFirst) {
    const std::unique_ptr<AudioOutput> output = choose();
    m_server.answer = Answer::Refuses;
    ASSERT_EQ(play(*output), "");
    ASSERT_TRUE(m_card.resumed);

    m_server.answer = Answer::DoesNotAnswer;
    EXPECT_NE(play(*output), "");
    EXPECT_EQ(m_server.opens, 2);
    EXPECT_EQ(m_card.opens, 1);
    EXPECT_FALSE(m_card.resumed);

    m_server.answer = Answer::Opens;
    EXPECT_EQ(play(*output), "");
    EXPECT_EQ(m_server.opens, 3);
    EXPECT_TRUE(m_server.resumed);
    EXPECT_EQ(m_card.opens, 1);

    m_server.answer = Answer::Refuses;
    EXPECT_EQ(play(*output), "");
    EXPECT_FALSE(m_server.resumed);
    EXPECT_TRUE(m_card.resumed);
}

// Only the server is got ready ahead: the card opens only when the server refuses.
TEST_F(OutputChoiceTest, OnlyTheServerIsGotReadyAhead) {
    const std::unique_ptr<AudioOutput> output = choose();
    output->prepare(kCdAudio);
    output->warmUp();

    EXPECT_EQ(m_server.prepares, 1);
    EXPECT_EQ(m_server.warmUps, 1);
    EXPECT_EQ(m_card.prepares, 0);
    EXPECT_EQ(m_card.warmUps, 0);
}

struct ForcedCase {
    const char* name;
    const char* sdlAudioDriver;  // nullptr: not set
    bool serverAsked;
};

// A driver asked of SDL by name (as the tests do with "dummy" and "disk") sends the sound to
// the card at once, and the server's backend is not even made.
TEST_F(OutputChoiceTest, TheEnvironmentForcesTheCard) {
    for (const ForcedCase& c : {
             ForcedCase{"SDL_AUDIODRIVER unset", nullptr, true},
             ForcedCase{"SDL_AUDIODRIVER=dummy", "dummy", false},
             ForcedCase{"SDL_AUDIODRIVER=disk", "disk", false},
         }) {
        SCOPED_TRACE(c.name);
        m_server = Backend{m_server.refusal, Answer::Opens};
        m_card = Backend{m_card.refusal, Answer::Opens};
        const EnvironmentVariable driver("SDL_AUDIODRIVER", c.sdlAudioDriver);
        const std::unique_ptr<AudioOutput> output = choose(outputForcedByEnvironment());

        EXPECT_EQ(play(*output), "");
        EXPECT_EQ(m_server.made, c.serverAsked ? 1 : 0);
        EXPECT_EQ(m_server.resumed, c.serverAsked);
        EXPECT_EQ(m_card.resumed, !c.serverAsked);
    }
}

}  // namespace

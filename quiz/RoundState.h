#pragma once

#include <array>
#include <string>

class MediaPlayer;
class RandomSource;

// What the quiz handlers share besides the window: the two hidden players, the chance that every
// draw continues, the round's candidates and the two flags.
class RoundState final {
public:
    // mp1 plays the snippet, id3 only reads tag text.
    RoundState(MediaPlayer& mp1, MediaPlayer& id3, RandomSource& random);
    RoundState(const RoundState&) = delete;
    RoundState& operator=(const RoundState&) = delete;

    MediaPlayer& mp1() const { return m_mp1; }
    MediaPlayer& id3() const { return m_id3; }
    RandomSource& random() const { return m_random; }

    // The round's candidates, slots 1 to 3: full paths as drawn from the index.
    std::string& titel(int index);
    const std::string& titel(int index) const;

    // id3click asks the round controller for a caption refresh only; down is set while the
    // hear-more button is held. Both false at start.
    bool id3click() const { return m_id3click; }
    void setId3click(bool on) { m_id3click = on; }
    bool down() const { return m_down; }
    void setDown(bool on) { m_down = on; }

private:
    MediaPlayer& m_mp1;
    MediaPlayer& m_id3;
    RandomSource& m_random;
    std::array<std::string, 3> m_titel;
    bool m_id3click = false;
    bool m_down = false;
};

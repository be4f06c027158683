/*
 * Holds the players and the random source by reference, so they must outlive it.
 */
#include "RoundState.h"

#include <cstddef>

RoundState::RoundState(MediaPlayer& mp1, MediaPlayer& id3, RandomSource& random)
    : m_mp1(mp1), m_id3(id3), m_random(random) {}

std::string& RoundState::titel(int index) {
    // Slot 0 wraps to a huge index, so at() throws as for 4.
    return m_titel.at(static_cast<std::size_t>(index - 1));
}

const std::string& RoundState::titel(int index) const {
    return m_titel.at(static_cast<std::size_t>(index - 1));
}

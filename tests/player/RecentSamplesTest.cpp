#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "player/RecentSamples.h"

namespace {

// Appends frames numbered on from `next` (both channels carry the number, the second negated).
void appendNumbered(RecentSamples& recent, std::size_t frames, float& next) {
    std::vector<float> in;
    for (std::size_t f = 0; f < frames; ++f, next += 1.0F) {
        in.push_back(next);
        in.push_back(-next);
    }
    recent.append(in.data(), frames);
}

std::vector<float> lastFrames(const RecentSamples& recent, std::size_t frames) {
    std::vector<float> numbers;
    recent.forLast(frames, [&numbers](const float* in, std::size_t count) {
        for (std::size_t f = 0; f < count; ++f) {
            EXPECT_EQ(in[2 * f + 1], -in[2 * f]) << "channels out of step";
            numbers.push_back(in[2 * f]);
        }
    });
    return numbers;
}

// The newest frames come back oldest first, in one piece or across the buffer's end, never more
// than were kept.
TEST(RecentSamplesTest, GivesTheNewestFramesInOrder) {
    const struct {
        const char* name;
        std::vector<std::size_t> appends;
        std::size_t asked;
        std::vector<float> expected;
    } cases[] = {
        {"nothing appended", {}, 3, {}},
        {"fewer kept than asked", {2}, 3, {0, 1}},
        {"a part of one piece", {3}, 2, {1, 2}},
        {"exactly full", {5}, 5, {0, 1, 2, 3, 4}},
        {"across the end", {4, 3}, 5, {2, 3, 4, 5, 6}},
        {"across the end, only the newest", {4, 3}, 2, {5, 6}},
        {"more appended at once than fit", {12}, 9, {7, 8, 9, 10, 11}},
        {"nothing asked", {4}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecentSamples recent(5, 2);
        float next = 0.0F;
        for (const std::size_t frames : c.appends) {
            appendNumbered(recent, frames, next);
        }
        EXPECT_EQ(lastFrames(recent, c.asked), c.expected);
    }
}

}  // namespace

/*
 * Runs fileNameCaption over a table of paths and compares each result with the expected caption,
 * if there is one.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QString>

#include "quiz/FileNameCaption.h"

namespace {

TEST(FileNameCaptionTest, CutsTheLastFourCharactersOfTheNameAfterTheLastSeparator) {
    // An empty caption differs from none: "abc" is shorter than the four characters cut and leaves
    // an empty text, while a path without a separator gives nullopt.
    const struct {
        std::string path;
        std::optional<QString> caption;
    } cases[] = {
        {"/musik/Rock/Song.mp3", QStringLiteral("Song")},
        {"/musik/a.b.c.mp3", QStringLiteral("a.b.c")},
        {"/musik/Rock & Roll.mp3", QStringLiteral("Rock & Roll")},
        {"/musik/Mänchen.mp3", QStringLiteral("Mänchen")},
        {"/musik/abc", QString()},
        {"/musik/", QString()},
        {"/musik/x\xF0\x9F\x8E\xB5yz.", QStringLiteral("x")},  // a note sign is one character
        {"Song.mp3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNameCaption(c.path), c.caption) << c.path;
    }
}

}  // namespace

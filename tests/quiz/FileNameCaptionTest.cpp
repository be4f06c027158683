#include <ios>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QString>

#include "quiz/FileNameCaption.h"

namespace {

TEST(FileNameCaptionTest, CutsTheLastFourCharactersOfTheNameAfterTheLastSeparator) {
    const struct {
        std::string path;
        std::optional<QString> caption;
    } cases[] = {
        {"/musik/Rock/Song.mp3", QStringLiteral("Song")},
        {"/musik/a.b.c.mp3", QStringLiteral("a.b.c")},
        {"/musik/Rock & Roll.mp3", QStringLiteral("Rock & Roll")},
        {"/musik/Mänchen.mp3", QStringLiteral("Mänchen")},
        // Never blank: a name too short to cut shows whole, a folder's path as it stands.
        {"/musik/abc", QStringLiteral("abc")},
        {"/musik/.mp3", QStringLiteral(".mp3")},
        {"/musik/", QStringLiteral("/musik/")},
        {"/", QStringLiteral("/")},
        {"/m\xFCsik/", QStringLiteral("/müsik/")},
        {"/musik/x\xF0\x9F\x8E\xB5yz.", QStringLiteral("x")},  // a note sign is one character
        {"Song.mp3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNameCaption(c.path), c.caption) << c.path;
    }
}

// A name that holds a character steering the text's direction shows it as a mark, in the order
// its characters stand: "abc<RLO>3pm.exe.mp3" does not read as "abcexe.mp3".
TEST(FileNameCaptionTest, DirectionControlsShowAsMarks) {
    const char16_t controls[] = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066,
                                 0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C};
    for (const char16_t control : controls) {
        const QString name = QStringLiteral("abc") + QChar(control) + QStringLiteral("3pm.exe");
        const std::string path = "/musik/" + name.toStdString() + ".mp3";
        EXPECT_EQ(fileNameCaption(path), QStringLiteral("abc\uFFFD3pm.exe"))
            << std::hex << static_cast<int>(control);
        EXPECT_EQ(fileNameCaption("/musik/" + name.toStdString() + "/"),
                  QStringLiteral("/musik/abc\uFFFD3pm.exe/"));
    }
    // Letters of a right-to-left script are no controls: they stay.
    EXPECT_EQ(fileNameCaption("/musik/\u05E9\u05DC\u05D5\u05DD.mp3"),
              QStringLiteral("\u05E9\u05DC\u05D5\u05DD"));
}

}  // namespace

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "player/decode/ClipTags.h"
#include "tests/index/FileBytes.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::string_literals;

std::string syncsafe(std::size_t n) {
    return {static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
            static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F)};
}

// An ID3v2.4 tag of one title frame, whose body starts with its text encoding byte.
std::string titleTag(const std::string& body, const std::string& frameFlags = "\0\0"s) {
    const std::string frame = "TIT2" + syncsafe(body.size()) + frameFlags + body;
    return "ID3\x04\0\0"s + syncsafe(frame.size()) + frame;
}

// The frame body zlib-compressed, led by its unpacked size, as the frame's flags 0x09 announce.
std::string compressed(const std::string& body) {
    const QByteArray packed = qCompress(QByteArray::fromStdString(body), 9).mid(4);
    return syncsafe(body.size()) + packed.toStdString();
}

std::string utf16(const std::u16string& units) {
    std::string bytes = "\x01\xFF\xFE";  // UTF-16 with a little-endian byte order mark
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

struct TextCase {
    const char* name;
    std::string tag;
    QString title;

    friend void PrintTo(const TextCase& value, std::ostream* out) { *out << value.name; }
};

const QString kNote = QString::fromUtf8("\xF0\x9F\x8E\xB5");

std::vector<TextCase> textCases() {
    const qsizetype limit = ClipTags::kMaxTextLength;
    const std::string atLimit(static_cast<std::size_t>(limit), 'a');
    return {
        {"LoneHighSurrogateBecomesReplacement", titleTag(utf16({u'A', 0xD800, u'B'})),
         QStringLiteral("A\uFFFDB")},
        {"LoneLowSurrogateBecomesReplacement", titleTag(utf16({0xDC00})), QStringLiteral("\uFFFD")},
        {"HighSurrogateAtTheEndBecomesReplacement", titleTag(utf16({u'A', 0xDBFF})),
         QStringLiteral("A\uFFFD")},
        {"SurrogatePairStays", titleTag(utf16({0xD83C, 0xDFB5})), kNote},
        {"ByteOrderMarksAtTheHeadGo", titleTag(utf16({0xFEFF, 0xFEFF, u'A', 0xFEFF})),
         QStringLiteral("A\uFEFF")},
        {"TextAtTheLimitStays", titleTag("\x00"s + atLimit), QString::fromStdString(atLimit)},
        {"LongerTextIsCutAtTheLimit", titleTag("\x00"s + atLimit + "bcd"),
         QString::fromStdString(atLimit)},
        {"CutLeavesOutAPairThatWouldStraddleIt",
         titleTag("\x03"s + atLimit.substr(1) + kNote.toStdString()),
         QString::fromStdString(atLimit.substr(1))},
        {"CompressedFrameUnpackingToMegabytesIsCut",
         titleTag(compressed("\x00"s + std::string(5'000'000, 'a')), "\x00\x09"s),
         QString::fromStdString(atLimit)},
    };
}

class ClipTagsTextTest : public testing::TestWithParam<TextCase> {
protected:
    TempFolder m_folder;
};

// Tag text becomes captions and message text: it is well-formed UTF-16 and of a length that a
// window lays out at once, whatever the tag holds.
TEST_P(ClipTagsTextTest, TitleIsWellFormedAndBounded) {
    const TextCase& c = GetParam();
    const auto tone = makeToneMp3(m_folder.path(), "tone.mp3", {440.0, 0.2});
    const auto song = m_folder.write("song.mp3", c.tag + readBytes(tone));

    const ClipTags tags = ClipTags::read(song.string());
    EXPECT_EQ(tags.title, c.title);
    EXPECT_TRUE(QStringView(tags.title).isValidUtf16());
    EXPECT_EQ(tags.author, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipTagsTextTest, testing::ValuesIn(textCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Tags are read only from a regular file, never waiting: anything else under the song's name
// (it may have been swapped since the song was loaded) is a failure at once.
class ClipTagsSpecialFileTest : public testing::TestWithParam<SpecialFile> {};

TEST_P(ClipTagsSpecialFileTest, IsAFailureAtOnce) {
    TempFolder folder;
    const std::string path = (folder.path() / "song.mp3").string();
    makeSpecialFile(GetParam(), path);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ClipTags::read(path), std::runtime_error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClipTagsSpecialFileTest,
                         testing::Values(SpecialFile::Fifo, SpecialFile::Socket,
                                         SpecialFile::CharacterDevice, SpecialFile::Folder),
                         [](const testing::TestParamInfo<SpecialFile>& info) {
                             return specialFileName(info.param);
                         });

}  // namespace

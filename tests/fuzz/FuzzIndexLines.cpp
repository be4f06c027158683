// Fuzzes the index's line reading and WandleUmlaute on arbitrary bytes as an index file.
//
// Input: byte 0 picks the reader's block size (16 to 271 bytes, so that lines and CR LF pairs
// straddle block boundaries everywhere), byte 1 a line number to pass over, the rest is the file.
// Every property is checked against a plain byte-by-byte splitter. The bytes stay in memory: the
// reader reads them as a stream, and the index operations, which look for their file in a
// folder, find it there as a link to a file in memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArrayView>
#include <QString>

#include "index/LineReader.h"
#include "index/SongIndex.h"
#include "tests/fuzz/MemoryFile.h"
#include "tests/support/TempFolder.h"

namespace {

struct Line {
    std::size_t start;
    std::string_view bytes;
    std::string_view end;  // "", "\r" or "\r\n"
};

// A line ends at CR, at CR LF (one line end) or at the end of the file; a lone LF is part of it.
std::vector<Line> splitLines(std::string_view file) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t at = start;
        while (at < file.size() && file[at] != '\r') {
            ++at;
        }
        std::size_t endBytes = 0;
        if (at < file.size()) {
            endBytes = (at + 1 < file.size() && file[at + 1] == '\n') ? 2 : 1;
        }
        lines.push_back({start, file.substr(start, at - start), file.substr(at, endBytes)});
        start = at + endBytes;
    }
    return lines;
}

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

bool isLosslessUtf8(std::string_view text) {
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

char16_t umlautLetter(unsigned char byte) {
    switch (byte) {
        case 0x8E:
            return u'Ä';
        case 0x99:
            return u'Ö';
        case 0x9A:
            return u'Ü';
        case 0x84:
            return u'ä';
        case 0x94:
            return u'ö';
        case 0x81:
            return u'ü';
        case 0xE1:
            return u'ß';
        default:
            return 0;
    }
}

void checkDecoding(std::string_view line) {
    const std::string text = WandleUmlaute(line);
    require(isLosslessUtf8(text), "WandleUmlaute gives valid UTF-8");
    if (isLosslessUtf8(line)) {
        require(text == line, "a valid UTF-8 line stays byte for byte");
        return;
    }
    // Every byte became one character of the Basic Multilingual Plane.
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    require(static_cast<std::size_t>(decoded.size()) == line.size(), "one character per byte");
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const char16_t got = decoded[static_cast<qsizetype>(i)].unicode();
        if (const char16_t letter = umlautLetter(byte)) {
            require(got == letter, "an umlaut byte becomes its letter");
        } else if (byte < 0x80 || byte >= 0xA0) {
            require(got == byte, "ASCII and Latin-1 bytes keep their code point");
        } else {
            require(got >= 0x80, "a Windows-1252 byte becomes no ASCII character");
        }
    }
}

// The bytes as a stream that reads from memory.
std::FILE* streamOf(std::string& file) {
    std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
    require(stream != nullptr, "the input opens as a stream");
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static const MemoryFile memory;
    static const TempFolder folder;
    const std::size_t blockBytes = 16 + std::size_t{data[0]};
    std::string file(reinterpret_cast<const char*>(data + 2), size - 2);
    memory.assign(file);
    const std::vector<Line> lines = splitLines(file);
    const auto count = static_cast<std::int64_t>(lines.size());

    // Line after line, with their ends, the lines cover the file; the reader finds the same.
    {
        std::size_t covered = 0;
        for (const Line& line : lines) {
            require(line.start == covered, "each line starts where the one before ended");
            covered += line.bytes.size() + line.end.size();
        }
        require(covered == file.size(), "the lines and their ends cover the file");
        LineReader reader(streamOf(file), "input", blockBytes);
        require(reader.atEnd() == file.empty(), "atEnd before any read");
        std::string line;
        for (const Line& expected : lines) {
            require(reader.readLine(line), "a line is there");
            require(line == expected.bytes, "readLine gives the line's bytes");
            require(reader.lastLineStart() == static_cast<std::int64_t>(expected.start),
                    "lastLineStart after readLine");
        }
        require(!reader.readLine(line) && line.empty(), "no line after the last");
        require(reader.atEnd(), "atEnd after the last line");
        reader.close();
    }

    // Counting passes over every line and knows where the last one starts.
    {
        LineReader reader(streamOf(file), "input", blockBytes);
        require(reader.skipLines(std::numeric_limits<std::int64_t>::max()) == count,
                "skipLines counts the lines");
        if (count > 0) {
            require(reader.lastLineStart() == static_cast<std::int64_t>(lines.back().start),
                    "lastLineStart after counting");
        }
    }

    // Passing over k lines, then reading: line k + 1; going back: line k.
    const std::int64_t k = data[1] % (count + 2);
    {
        LineReader reader(streamOf(file), "input", blockBytes);
        const std::int64_t passed = reader.skipLines(k);
        require(passed == std::min(k, count), "skipLines passes over what is there");
        const std::int64_t lastStart = reader.lastLineStart();
        std::string line;
        require(reader.readLine(line) == (k < count), "a line after the passed ones");
        if (k < count) {
            require(line == lines[static_cast<std::size_t>(k)].bytes, "line k + 1 after skipping");
        }
        if (passed > 0) {
            reader.seekToLine(lastStart);
            require(reader.readLine(line), "the line passed last can be read again");
            require(line == lines[static_cast<std::size_t>(passed - 1)].bytes,
                    "seekToLine(lastLineStart) reads the line passed last");
        }
    }

    // The index operations on the same bytes, found under the index's name in their folder.
    static const std::filesystem::path path = folder.path() / std::string(SongIndex::kFileName);
    memory.linkAs(path);  // the count of an empty index deletes it
    const SongIndex index(folder.path());
    const auto counted = index.ZaehleTitel();
    if (file.empty()) {
        require(!counted && !std::filesystem::exists(path), "an empty index is deleted");
        return 0;
    }
    require(counted == count, "ZaehleTitel counts the lines");
    PreviousNumber previous;
    const double r = static_cast<double>(data[1]) / 256.0;
    const std::string drawn = index.ZieheTitel(count, previous, [r] { return r; });
    const auto z = static_cast<std::size_t>(static_cast<double>(count) * r);
    require(previous.value == static_cast<std::int64_t>(z) + 1, "the number drawn is kept");
    require(drawn == WandleUmlaute(lines[z].bytes), "ZieheTitel gives the drawn line, decoded");

    for (const Line& line : lines) {
        checkDecoding(line.bytes);
    }
    return 0;
}

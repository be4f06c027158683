// Fuzzes the index's line table and the round's reading of the index (count, draw, a file that
// grows or is rewritten between operations) on arbitrary bytes as an index file.
//
// Input: byte 0 picks the size of the pieces the table takes (1 to 64 bytes, so that CR LF pairs
// straddle piece ends everywhere) and how many pieces are read apart and joined (1 to 4); byte 1
// where the file is cut for the growth and the rewrite, and the number drawn, whose line is also
// checked for its decoding; the rest is the file.
// Every property is checked against a plain byte-by-byte splitter. The bytes stay in memory: the
// index operations, which look for their file in a folder, find it there as a link to a file in
// memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArrayView>
#include <QString>

#include "index/IndexLines.h"
#include "index/LineTable.h"
#include "index/ReadOnlyFile.h"
#include "index/SongIndex.h"
#include "tests/fuzz/MemoryFile.h"
#include "tests/support/TempFolder.h"

namespace {

struct Line {
    std::size_t start;
    std::string_view bytes;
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
        lines.push_back({start, file.substr(start, at - start)});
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

void requireTable(const LineTable& table, const std::vector<Line>& lines, std::size_t size,
                  const char* what) {
    require(table.count() == static_cast<std::int64_t>(lines.size()), what);
    require(table.bytesTaken() == static_cast<std::int64_t>(size), what);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        require(table.start(static_cast<std::int64_t>(line)) ==
                    static_cast<std::int64_t>(lines[line].start),
                what);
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

// text is the line as WandleUmlaute gives it.
void checkDecoding(std::string_view line, const std::string& text) {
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

// The table taken in pieces of pieceBytes, as a growing file is read.
void checkTableInPieces(std::string_view file, const std::vector<Line>& lines,
                        std::size_t pieceBytes) {
    LineTable table;
    for (std::size_t at = 0; at < file.size(); at += pieceBytes) {
        table.take(file.substr(at, pieceBytes));
    }
    requireTable(table, lines, file.size(), "a table taken in pieces finds every line start");
}

// The file in `parts` stretches read apart, each knowing only the two bytes before it, and
// joined, as a first read of a large file does.
void checkJoinedTable(std::string_view file, const std::vector<Line>& lines, std::size_t parts) {
    std::vector<LineTable> tables;
    for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t from = file.size() * part / parts;
        const std::size_t to = file.size() * (part + 1) / parts;
        const std::size_t before = std::min<std::size_t>(from, 2);
        tables.push_back(
            LineTable::from(static_cast<std::int64_t>(from), file.substr(from - before, before)));
        tables.back().expect(static_cast<std::int64_t>(to - from));
        tables.back().take(file.substr(from, to - from));
    }
    requireTable(LineTable::joined(std::move(tables)), lines, file.size(),
                 "stretches read apart and joined find every line start");
}

// A table kept from the file as it is in memory, which is then rewritten in place with as many
// bytes: the line read is one of the new file's lines, never a piece of one or two of them run
// together.
void checkRewrite(const MemoryFile& memory, std::string_view after, std::int64_t wanted) {
    static const ReadOnlyFile file(memory.path());  // the same open file for every input
    IndexLines kept;
    kept.update(file);
    memory.assign(after);
    const std::optional<std::string> line = kept.line(file, wanted);
    const std::vector<Line> lines = splitLines(after);
    require(line.has_value(), "a rewritten file with lines gives a line");
    require(std::any_of(lines.begin(), lines.end(),
                        [&](const Line& each) { return each.bytes == *line; }),
            "a line read after a rewrite is one of the new file's lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static const MemoryFile memory;
    static const TempFolder folder;
    static const std::filesystem::path path = folder.path() / std::string(SongIndex::kFileName);
    const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::vector<Line> lines = splitLines(file);
    const auto count = static_cast<std::int64_t>(lines.size());

    checkTableInPieces(file, lines, 1 + (data[0] & 63U));
    checkJoinedTable(file, lines, 1 + (data[0] >> 6));

    // The round's reading: a count while the listing has written only the head of the file, a
    // count when it has written all of it (read on from the old end), a draw.
    // A head of one byte at least: the empty index has its turn with an empty input.
    const std::size_t cut = file.empty() ? 0 : 1 + (file.size() - 1) * data[1] / 255;
    const std::string_view head = file.substr(0, cut);
    memory.assign(head);
    memory.linkAs(path);
    const SongIndex index(folder.path());
    const auto headCount = index.ZaehleTitel();
    if (head.empty()) {
        require(!headCount && !std::filesystem::exists(path), "an empty index is deleted");
        memory.linkAs(path);
    } else {
        require(headCount == static_cast<std::int64_t>(splitLines(head).size()),
                "ZaehleTitel counts the lines written so far");
    }
    memory.assign(file);
    const auto counted = index.ZaehleTitel();
    if (file.empty()) {
        require(!counted && !std::filesystem::exists(path), "an empty index is deleted");
        return 0;
    }
    require(counted == count, "ZaehleTitel counts the lines of the grown file");
    PreviousNumber previous;
    const double r = static_cast<double>(data[1]) / 256.0;
    const std::string drawn = index.ZieheTitel(count, previous, [r] { return r; });
    const auto z = static_cast<std::size_t>(static_cast<double>(count) * r);
    require(previous.value == static_cast<std::int64_t>(z) + 1, "the number drawn is kept");
    const std::string_view drawnBytes = lines[z].bytes;
    // A NUL byte, or more bytes than any path: no file is named, no candidate given.
    if (drawnBytes.find('\0') != std::string_view::npos ||
        drawnBytes.size() > static_cast<std::size_t>(IndexLines::kLongestLineBytes)) {
        require(drawn.empty(), "a line that names no file gives no candidate");
    } else {
        require(drawn == WandleUmlaute(drawnBytes), "ZieheTitel gives the drawn line, decoded");
        checkDecoding(drawnBytes, drawn);
    }

    // The same bytes rotated at the cut, the kept table not told.
    std::string rotated(file.substr(cut));
    rotated.append(head);
    checkRewrite(memory, rotated, static_cast<std::int64_t>(z));

    return 0;
}

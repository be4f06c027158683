#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Where each line of a file starts, learnt from its bytes in order, as LineReader splits them: a
// line ends at a CR or a CR LF, a lone LF is part of the line, a line end at the very end starts
// no further line. Bytes may come in any number of pieces, so a file that grows is taken up where
// it was left: a CR at the end of one piece and an LF at the head of the next are one line end.
//
// Offsets, never the lines: four bytes a line, plus one pair of numbers per stretch of lines that
// lies within 4 GiB of its first line.
class LineTable {
public:
    // A table of the lines that start from offset on, where `before` holds the (up to) two bytes
    // just before it: whether a line starts somewhere depends on nothing further back, so a file
    // can be read in pieces at once and the pieces appended.
    static LineTable from(std::int64_t offset, std::string_view before);
    // Whether a line starts right after `before`: after a CR or a CR LF.
    static bool startsLineAfter(std::string_view before);

    // The tables of pieces that follow one another, as one; it ends early where a piece does not
    // start where the one before it ends.
    static LineTable joined(std::vector<LineTable> pieces);

    // Takes the bytes that follow those taken so far.
    void take(std::string_view bytes);

    // Makes room for the lines of a file of this many bytes whose lines are as long as a path
    // usually is, so that a first read does not copy the table as it grows.
    void expect(std::int64_t bytes);

    // Forgets everything, as for a file of no bytes.
    void clear();

    std::int64_t count() const { return static_cast<std::int64_t>(m_offsets.size()); }
    std::int64_t bytesTaken() const { return m_bytesTaken; }

    // The file offset where line `line` (0 for the first) starts.
    std::int64_t start(std::int64_t line) const;

private:
    bool append(const LineTable& next);
    void addStart(std::int64_t offset);

    struct Stretch {
        std::int64_t firstLine;
        std::int64_t base;
    };
    std::vector<Stretch> m_stretches;
    std::vector<std::uint32_t> m_offsets;  // from the base of the line's stretch
    std::int64_t m_takenFrom = 0;
    std::int64_t m_bytesTaken = 0;
    bool m_afterCr = false;   // an LF next completes a CR LF line end
    bool m_lineEnded = true;  // the next byte starts a line
};

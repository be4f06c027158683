/*
 * Records line starts as 32-bit distances from 64-bit bases while the bytes of a file pass through
 * take. What the next bytes mean is held in two flags, m_afterCr and m_lineEnded, so a piece may
 * end anywhere, even between CR and LF. A start is recorded only when a byte of that line has been
 * seen. Tables built with from for separate pieces are put together by joined, and start adds base
 * and distance up again.
 */
#include "index/LineTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kStride = 64;

// One bit for each CR among the stride's bytes, the first byte in the lowest bit. Finding line ends
// is the whole work of a first read, so it takes vector compares where there are some.
inline std::uint64_t carriageReturns(const char* stride) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const auto part = [&](unsigned at) {
        // The address need not be a multiple of 16, hence the unaligned load. The caller must have
        // all 64 bytes there.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stride + at));
        return static_cast<std::uint64_t>(
                   static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))))
               << at;
    };
    return part(0) | part(16) | part(32) | part(48);
#else
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < kStride; ++i) {
        mask |= static_cast<std::uint64_t>(stride[i] == '\r') << i;
    }
    return mask;
#endif
}

}  // namespace

LineTable LineTable::from(std::int64_t offset, std::string_view before) {
    LineTable table;
    table.m_takenFrom = table.m_bytesTaken = offset;
    table.m_afterCr = before.ends_with('\r');
    // With "x\r" before offset 1000 both flags are set: an LF at 1000 is skipped and the line
    // starts at 1001, any other byte starts it at 1000.
    table.m_lineEnded = offset == 0 || startsLineAfter(before);
    return table;
}

bool LineTable::startsLineAfter(std::string_view before) {
    return before.ends_with('\r') || before.ends_with("\r\n");
}

LineTable LineTable::joined(std::vector<LineTable> pieces) {
    std::size_t lines = 0;
    for (const LineTable& piece : pieces) {
        lines += piece.m_offsets.size();
    }
    // There must be at least one piece. After an early end, bytesTaken() tells how far the joined
    // table reaches.
    LineTable whole = std::move(pieces.front());
    whole.m_offsets.reserve(lines);
    for (std::size_t piece = 1; piece < pieces.size() && whole.append(pieces[piece]); ++piece) {
    }
    return whole;
}

bool LineTable::append(const LineTable& next) {
    if (next.m_takenFrom != m_bytesTaken) {
        return false;
    }
    for (const Stretch& stretch : next.m_stretches) {
        m_stretches.push_back({count() + stretch.firstLine, stretch.base});
    }
    m_offsets.insert(m_offsets.end(), next.m_offsets.begin(), next.m_offsets.end());
    m_bytesTaken = next.m_bytesTaken;
    m_afterCr = next.m_afterCr;
    m_lineEnded = next.m_lineEnded;
    return true;
}

void LineTable::take(std::string_view bytes) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    const std::int64_t offset = m_bytesTaken;
    m_bytesTaken += static_cast<std::int64_t>(size);
    // An empty piece must leave both flags as they are for the next one.
    if (size == 0) {
        return;
    }
    std::size_t at = 0;
    if (std::exchange(m_afterCr, false) && data[0] == '\n') {
        at = 1;
    }
    if (m_lineEnded && at < size) {
        addStart(offset + static_cast<std::int64_t>(at));
        m_lineEnded = false;
    }
    // Inside a line from here on, so every CR ends one; an LF right after it belongs to it.
    const auto lineEndsAt = [&](std::size_t cr) {
        std::size_t next = cr + 1;
        // Whether an LF follows is not known yet, and neither is whether another line does:
        // "a\r\nb\r" records the starts 0 and 3 and leaves both flags set.
        if (next == size) {
            m_afterCr = m_lineEnded = true;
            return;
        }
        if (data[next] == '\n' && ++next == size) {
            m_lineEnded = true;
            return;
        }
        addStart(offset + static_cast<std::int64_t>(next));
    };
    // A CR before `at` has been dealt with: the first stride masks it off.
    std::size_t stride = 0;
    for (std::uint64_t before = (std::uint64_t{1} << at) - 1; size - stride >= kStride;
         stride += kStride, before = 0) {
        // Clearing the lowest set bit each time takes the CRs in file order, which keeps the
        // recorded starts ascending.
        for (std::uint64_t mask = carriageReturns(data + stride) & ~before; mask != 0;
             mask &= mask - 1) {
            lineEndsAt(stride + static_cast<std::size_t>(std::countr_zero(mask)));
        }
    }
    // Fewer than 64 bytes are left: of 130, the strides cover 0 to 127 and this loop the last two.
    for (std::size_t rest = std::max(stride, at); rest < size; ++rest) {
        if (data[rest] == '\r') {
            lineEndsAt(rest);
        }
    }
}

void LineTable::expect(std::int64_t bytes) {
    constexpr std::int64_t kShortPathBytes = 64;
    m_offsets.reserve(static_cast<std::size_t>(bytes / kShortPathBytes));
}

void LineTable::clear() {
    *this = LineTable();
}

std::int64_t LineTable::start(std::int64_t line) const {
    const auto stretch = std::upper_bound(
        m_stretches.begin(), m_stretches.end(), line,
        [](std::int64_t wanted, const Stretch& each) { return wanted < each.firstLine; });
    return std::prev(stretch)->base + m_offsets[static_cast<std::size_t>(line)];
}

void LineTable::addStart(std::int64_t offset) {
    constexpr auto kWidest = static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max());
    // A distance of 4294967295 still fits; one more opens a new stretch, whose first line has
    // distance 0. The stretch is added before the offset, while count() is still the number of the
    // new line.
    if (m_stretches.empty() || offset - m_stretches.back().base > kWidest) {
        m_stretches.push_back({count(), offset});
    }
    m_offsets.push_back(static_cast<std::uint32_t>(offset - m_stretches.back().base));
}

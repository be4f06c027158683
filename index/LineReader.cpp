#include "index/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace {


// The size of the file at its start, or blockBytes when that is not known.
std::size_t bufferBytes(std::FILE* file, std::size_t blockBytes) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return blockBytes;
    }
    const long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0 || size < 0 ||
        static_cast<unsigned long>(size) >= blockBytes) {
        return blockBytes;
    }
    return std::min(blockBytes,
                    std::max(LineReader::kSmallFileBlockBytes, static_cast<std::size_t>(size)));
}

[[noreturn]] void throwSystemError(int error, const char* action,
                                   const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), std::string(action) + path.string());
}

std::FILE* openForReading(const std::filesystem::path& file) {
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (stream == nullptr) {
        throwSystemError(errno, "Öffnen von ", file);
    }
    // The blocks go straight into the reader's buffer; a second buffer inside the stream would
    // only copy.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// Written so that the compiler turns it into vector compares: counting line ends is the whole
// work of a count.
std::size_t countCarriageReturns(const char* begin, const char* end) {
    constexpr std::size_t kStride = 64;
    std::size_t count = 0;
    for (; end - begin >= static_cast<std::ptrdiff_t>(kStride); begin += kStride) {
        unsigned stride = 0;
        for (std::size_t i = 0; i < kStride; ++i) {
            stride += begin[i] == '\r' ? 1U : 0U;
        }
        count += stride;
    }
    for (; begin != end; ++begin) {
        count += *begin == '\r' ? 1U : 0U;
    }
    return count;
}

// The last CR in [begin, end); the callers know that there is one.
const char* lastCarriageReturn(const char* begin, const char* end) {
    for (const char* at = end; at != begin;) {
        if (*--at == '\r') {
            return at;
        }
    }
    return nullptr;
}

}  // namespace

LineReader::LineReader(const std::filesystem::path& file, std::size_t blockBytes)
    : LineReader(openForReading(file), file, blockBytes) {}

LineReader::LineReader(std::FILE* stream, std::filesystem::path name, std::size_t blockBytes)
    : m_path(std::move(name)),
      m_file(stream),
      m_blockBytes(bufferBytes(stream, blockBytes)),
      m_buffer(std::make_unique_for_overwrite<char[]>(m_blockBytes)) {}

LineReader::~LineReader() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool LineReader::fill() {
    if (m_pos < m_end) {
        return true;
    }
    m_bufferOffset += static_cast<std::int64_t>(m_end);
    m_pos = m_end = 0;
    if (m_file == nullptr) {
        return false;
    }
    m_end = std::fread(m_buffer.get(), 1, m_blockBytes, m_file);
    if (m_end == 0 && std::ferror(m_file) != 0) {
        throwSystemError(errno, "Lesen von ", m_path);
    }
    return m_end > 0;
}

bool LineReader::startLine() {
    if (!fill()) {
        return false;
    }
    if (m_afterCr) {
        m_afterCr = false;
        if (m_buffer[m_pos] == '\n') {
            ++m_pos;
            return fill();
        }
    }
    return true;
}

bool LineReader::atEnd() {
    return !startLine();
}

bool LineReader::readLine(std::string& line) {
    line.clear();
    if (!startLine()) {
        return false;
    }
    m_lastLineStart = m_bufferOffset + static_cast<std::int64_t>(m_pos);
    for (;;) {
        const char* begin = m_buffer.get() + m_pos;
        const std::size_t available = m_end - m_pos;
        if (const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', available))) {
            line.append(begin, cr);
            m_pos += static_cast<std::size_t>(cr - begin) + 1;
            m_afterCr = true;
            return true;
        }
        line.append(begin, available);
        m_pos = m_end;
        if (!fill()) {
            return true;
        }
    }
}

std::int64_t LineReader::skipLines(std::int64_t count) {
    std::int64_t skipped = 0;
    // Bytes of a line whose end has not been met yet have been passed over.
    bool inLine = false;
    while (skipped < count) {
        if (!inLine) {
            if (!startLine()) {
                break;
            }
            m_lastLineStart = offsetOf(m_pos);
        } else if (!fill()) {
            ++skipped;  // the end of the file ends the open line
            break;
        }
        const char* const block = m_buffer.get();
        const std::size_t lineEnds = countCarriageReturns(block + m_pos, block + m_end);
        if (static_cast<std::int64_t>(lineEnds) < count - skipped) {
            // The lines wanted go on past this block: pass over it whole.
            skipped += static_cast<std::int64_t>(lineEnds);
            if (lineEnds > 0) {
                const char* lastCr = lastCarriageReturn(block + m_pos, block + m_end);
                const char* next = lastCr + 1;
                m_afterCr = next == block + m_end;
                if (!m_afterCr && *next == '\n') {
                    ++next;
                }
                inLine = next != block + m_end;
                if (inLine) {
                    m_lastLineStart = offsetOf(static_cast<std::size_t>(next - block));
                } else if (lineEnds > 1) {
                    // The block ends with a line end: the line passed last is the one before it.
                    const char* cr = lastCarriageReturn(block + m_pos, lastCr);
                    const char* start = cr + (cr[1] == '\n' ? 2 : 1);
                    m_lastLineStart = offsetOf(static_cast<std::size_t>(start - block));
                }
            } else {
                inLine = true;
            }
            m_pos = m_end;
            continue;
        }
        // The last line wanted ends in this block.
        for (;;) {
            const auto* cr =
                static_cast<const char*>(std::memchr(block + m_pos, '\r', m_end - m_pos));
            m_pos = static_cast<std::size_t>(cr - block) + 1;
            m_afterCr = true;
            if (++skipped == count) {
                return skipped;
            }
            // Another line end follows in this block, so the next line starts in it too.
            if (block[m_pos] == '\n') {
                ++m_pos;
            }
            m_afterCr = false;
            m_lastLineStart = offsetOf(m_pos);
        }
    }
    return skipped;
}

void LineReader::seekToLine(std::int64_t offset) {
    if (m_file == nullptr || std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) {
        throwSystemError(m_file == nullptr ? EBADF : errno, "Springen in ", m_path);
    }
    m_bufferOffset = offset;
    m_pos = m_end = 0;
    m_afterCr = false;
}

void LineReader::close() {
    if (m_file == nullptr) {
        return;
    }
    const int result = std::fclose(m_file);
    m_file = nullptr;
    if (result != 0) {
        throwSystemError(errno, "Schließen von ", m_path);
    }
}

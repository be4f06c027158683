/*
 * Splits a regular file into lines through one buffer that is refilled only once it is used up.
 * readLine has startLine find the first byte of the next line, then scans for a CR and calls fill
 * whenever the buffer runs out inside the line. m_pos and m_end bound the unread bytes, and
 * m_afterCr carries a CR just passed over to the next call, which drops an LF found there.
 */
#include "index/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

#include "index/ReadOnlyFile.h"

namespace {

// The size of the file at its start, or a whole block when that is not known.
std::size_t bufferBytes(std::FILE* file) {
    constexpr std::size_t kBlock = LineReader::kBlockBytes;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return kBlock;
    }
    const long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0 || size < 0 ||
        static_cast<unsigned long>(size) >= kBlock) {
        return kBlock;
    }
    // A file of 100 bytes gets 4096, one of 10000 bytes gets 10000, and one of 300000 has already
    // got the full 262144 above.
    return std::max(LineReader::kSmallFileBlockBytes, static_cast<std::size_t>(size));
}

[[noreturn]] void throwSystemError(int error, const char* action,
                                   const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), std::string(action) + path.string());
}

std::FILE* openForReading(const std::filesystem::path& file) {
    const int descriptor = openRegularFile(file);
    std::FILE* stream = ::fdopen(descriptor, "rb");
    if (stream == nullptr) {
        // Saved first, because close may set errno itself.
        const int error = errno;
        ::close(descriptor);
        throwSystemError(error, "Öffnen von ", file);
    }
    // The blocks go straight into the reader's buffer; a second buffer inside the stream would
    // only copy.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

}  // namespace

LineReader::LineReader(const std::filesystem::path& file)
    : m_path(file),
      m_file(openForReading(file)),
      m_blockBytes(bufferBytes(m_file)),
      m_buffer(std::make_unique_for_overwrite<char[]>(m_blockBytes)) {}

LineReader::~LineReader() {
    std::fclose(m_file);
}

bool LineReader::fill() {
    if (m_pos < m_end) {
        return true;
    }
    m_pos = m_end = 0;
    m_end = std::fread(m_buffer.get(), 1, m_blockBytes, m_file);
    // Bytes that came before an error are still handed out; the error is thrown once a read brings
    // none.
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
            // The LF may have been the last byte of the block or of the file.
            return fill();
        }
    }
    return true;
}

bool LineReader::readLine(std::string& line) {
    line.clear();
    if (!startLine()) {
        return false;
    }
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
        // startLine saw at least one byte, so this is a last line without a line end, not the end
        // of the lines.
        if (!fill()) {
            return true;
        }
    }
}

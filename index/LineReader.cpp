#include "index/LineReader.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

[[noreturn]] void throwSystemError(int error, const char* action,
                                   const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), std::string(action) + path.string());
}

}  // namespace

LineReader::LineReader(const std::filesystem::path& file)
    : m_path(file), m_buffer(std::make_unique_for_overwrite<char[]>(kBlockBytes)) {
    m_file = std::fopen(file.string().c_str(), "rb");
    if (m_file == nullptr) {
        throwSystemError(errno, "Öffnen von ", m_path);
    }
    // The blocks go straight into m_buffer; a second buffer inside the stream would only copy.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
}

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
    m_end = std::fread(m_buffer.get(), 1, kBlockBytes, m_file);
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
    while (skipped < count && startLine()) {
        m_lastLineStart = m_bufferOffset + static_cast<std::int64_t>(m_pos);
        ++skipped;
        for (;;) {
            const char* begin = m_buffer.get() + m_pos;
            if (const auto* cr =
                    static_cast<const char*>(std::memchr(begin, '\r', m_end - m_pos))) {
                m_pos += static_cast<std::size_t>(cr - begin) + 1;
                m_afterCr = true;
                break;
            }
            m_pos = m_end;
            if (!fill()) {
                break;
            }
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

#include "index/SongIndex.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

#include "index/IndexLock.h"
#include "index/ReadableName.h"

namespace {

namespace fs = std::filesystem;

bool namesIndex(std::string_view name) {
    constexpr std::string_view kLowerName = "tonlotto.idx";
    return std::equal(name.begin(), name.end(), kLowerName.begin(), kLowerName.end(),
                      [](char a, char b) {
                          const char lower = a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a;
                          return lower == b;
                      });
}

MissingIndexError missingIndex(const fs::path& folder) {
    return MissingIndexError("Die Titelliste " + std::string(SongIndex::kFileName) + " fehlt in " +
                             folder.string());
}

ReadOnlyFile openIndex(const fs::path& file) {
    try {
        return ReadOnlyFile(file);
    } catch (const std::system_error& error) {
        // Gone between finding and opening it (deleted by hand, or a dangling link).
        if (error.code() == std::errc::no_such_file_or_directory) {
            throw MissingIndexError(error.what());
        }
        throw;
    }
}

// Runs a read of the index at file, any failure of the system's becoming the index's read failure.
template <class Read>
auto readingIndex(const fs::path& file, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::system_error& failure) {
        throw UnreadableIndexError(file, failure);
    }
}

std::int64_t drawNumber(std::int64_t n, const std::function<double()>& random) {
    const auto z = static_cast<std::int64_t>(static_cast<double>(n) * random()) + 1;
    return std::clamp<std::int64_t>(z, 1, n);
}

// The old listing's umlaut bytes (code pages 850 and 437 agree on them).
char32_t umlautOrWindows1252(unsigned char byte) {
    switch (byte) {
        case 0x8E:
            return U'Ä';
        case 0x99:
            return U'Ö';
        case 0x9A:
            return U'Ü';
        case 0x84:
            return U'ä';
        case 0x94:
            return U'ö';
        case 0x81:
            return U'ü';
        case 0xE1:
            return U'ß';
        default:
            return windows1252(byte);
    }
}

// A line that is not UTF-8 may be the exact name of a file on a disk whose names are in another
// encoding (as the listing writes them); only when there is no such file was it written by the
// old listing. A line with a NUL byte names no file, neither as it stands nor decoded: the system
// would look up the part before it, a caption would show the part after it. It is no candidate,
// as an empty line is none.
std::string candidatePath(const std::string& line) {
    if (line.find('\0') != std::string::npos) {
        return {};
    }
    std::error_code error;
    if (!isValidUtf8(line) && fs::exists(fs::path(line), error)) {
        return line;
    }
    return WandleUmlaute(line);
}

}  // namespace

SongIndex::SongIndex(std::filesystem::path folder) : m_folder(std::move(folder)) {}

void SongIndex::setWhileReading(std::function<void()> whileReading) {
    m_whileReading = whileReading;
    m_lines.setWhileReading(std::move(whileReading));
}

void SongIndex::readAhead() {
    if (m_readAhead.valid()) {
        return;
    }
    m_readAhead = std::async(std::launch::async, [this] {
        IndexLines lines;
        try {
            const ReadOnlyFile reader = openIndex(locate());
            lines.update(reader);
        } catch (const std::exception&) {
            lines.forget();
        }
        return lines;
    });
}

void SongIndex::takeReadAhead() const {
    if (!m_readAhead.valid()) {
        return;
    }
    constexpr std::chrono::milliseconds kWhileReadingStep{20};
    while (m_readAhead.wait_for(kWhileReadingStep) != std::future_status::ready) {
        if (m_whileReading) {
            m_whileReading();
        }
    }
    m_lines.takeReadOf(m_readAhead.get());
}

fs::path SongIndex::locate() const {
    fs::path exact = m_folder / kFileName;
    std::error_code error;
    if (fs::exists(fs::symlink_status(exact, error))) {
        return exact;
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        throw fs::filesystem_error("Suchen der Titelliste", exact, error);
    }

    std::string bestName;
    fs::directory_iterator entry(m_folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (namesIndex(name) && (bestName.empty() || name < bestName)) {
            bestName = std::move(name);
        }
    }
    if (error == std::errc::no_such_file_or_directory) {
        throw missingIndex(m_folder);
    }
    if (error) {
        throw fs::filesystem_error("Suchen der Titelliste", m_folder, error);
    }
    if (bestName.empty()) {
        throw missingIndex(m_folder);
    }
    return m_folder / bestName;
}

std::optional<std::int64_t> SongIndex::ZaehleTitel() const {
    takeReadAhead();
    const fs::path file = readingIndex(m_folder / kFileName, [this] { return locate(); });
    ReadOnlyFile reader = readingIndex(file, [&file] { return openIndex(file); });
    const std::int64_t count = readingIndex(file, [this, &reader] {
        m_lines.update(reader);
        if (m_lines.count() > 0) {
            m_lineReadLast = *m_lines.line(reader, m_lines.count() - 1);
        }
        reader.close();
        return m_lines.count();
    });
    if (count == 0) {
        m_lines.forget();
        if (IndexLock::isClaimed(file)) {
            throw IndexBeingWrittenError(
                file, std::system_error(std::make_error_code(std::errc::device_or_resource_busy),
                                        "Die Titelliste wird noch geschrieben"));
        }
        std::error_code error;
        if (!fs::remove(file, error) && error) {
            throw UndeletableIndexError(file, std::system_error(error, "Löschen der Titelliste"));
        }
        return std::nullopt;
    }
    return count;
}

std::string SongIndex::ZieheTitel(std::int64_t n, PreviousNumber& previous,
                                  const std::function<double()>& random) const {
    if (n < 1) {
        throw std::invalid_argument("ZieheTitel: a count of at least 1 is needed");
    }
    takeReadAhead();
    const fs::path file = readingIndex(m_folder / kFileName, [this] { return locate(); });
    ReadOnlyFile reader = readingIndex(file, [&file] { return openIndex(file); });

    std::int64_t z = drawNumber(n, random);
    // With a single line there is nothing else to draw: the repeat stands.
    while (n > 1 && previous.value == z) {
        z = drawNumber(n, random);
    }
    previous.value = z;

    readingIndex(file, [this, &reader, z] {
        m_lines.update(reader);
        // Should the file have shrunk since the count, its last line stands in, or, when it
        // holds none, the line read before.
        if (std::optional<std::string> line = m_lines.line(reader, z - 1)) {
            m_lineReadLast = std::move(*line);
        }
        reader.close();
    });
    return candidatePath(m_lineReadLast);
}

std::string WandleUmlaute(std::string_view line) {
    return decodedByteForByte(line, umlautOrWindows1252);
}

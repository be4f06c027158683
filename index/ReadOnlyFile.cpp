/*
 * Opens a file for reading only if it is a regular one, and reads it at given offsets through the
 * descriptor. openRegularFile hands an open descriptor to its caller, who must close it;
 * ReadOnlyFile does so in close or in its destructor. System errors are thrown with the path in
 * the text, except that the destructor stays silent.
 */
#include "index/ReadOnlyFile.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void throwSystemError(int error, const char* action,
                                   const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), std::string(action) + path.string());
}

}  // namespace

int openRegularFile(const std::filesystem::path& file) {
    // Without waiting: a FIFO under the index's name would wait for a writer, a device for its
    // hardware. Only a regular file is read.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        throwSystemError(errno, "Öffnen von ", file);
    }
    struct stat status {};
    int error = 0;
    // Asks about the open descriptor, not the path, so the file examined is the one that will be
    // read. A directory also gets this far, since it can be opened for reading.
    if (::fstat(descriptor, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? EISDIR : ENOTSUP;
    }
    if (error != 0) {
        ::close(descriptor);
        throwSystemError(error, "Öffnen von ", file);
    }
    return descriptor;
}

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& file)
    : m_path(file), m_descriptor(openRegularFile(file)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

FileIdentity ReadOnlyFile::identity() const {
    // Describes the opened file even if its path now leads to another one. After close() this
    // throws.
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0) {
        throwSystemError(errno, "Prüfen von ", m_path);
    }
    return {static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            status.st_mtim.tv_sec,
            status.st_mtim.tv_nsec,
            status.st_ctim.tv_sec,
            status.st_ctim.tv_nsec};
}

std::size_t ReadOnlyFile::readAt(std::int64_t offset, char* into, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the file position alone, so calls do not depend on one another. It may
        // bring less than asked for, hence the loop: with 100 bytes in the file, 50 wanted from
        // offset 80 give 20, then 0, and the result is 20.
        const ssize_t got = ::pread(m_descriptor, into + done, size - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throwSystemError(errno, "Lesen von ", m_path);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void ReadOnlyFile::close() {
    if (m_descriptor < 0) {
        return;
    }
    const int result = ::close(m_descriptor);
    // Given up even if closing failed, so that neither the destructor nor a second call closes the
    // number again.
    m_descriptor = -1;
    if (result != 0) {
        throwSystemError(errno, "Schließen von ", m_path);
    }
}

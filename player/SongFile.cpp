/*
 * Opens a path as a stdio stream for reading, but only if it names a regular file; otherwise
 * returns null with the reason in errno.
 */
#include "SongFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* openSongFile(const std::string& path) {
    // c_str() is read only up to the first null, so "a\0b" would open "a".
    if (path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return nullptr;
    }
    // O_NONBLOCK only matters for the open itself: on a regular file reads never wait anyway.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    int error = 0;
    if (::fstat(descriptor, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(status.st_mode)) {
        error = ENOTSUP;
    }
    std::FILE* file = error == 0 ? ::fdopen(descriptor, "rb") : nullptr;
    if (file == nullptr) {
        // close() may overwrite errno, so the reason is saved before it and restored after.
        error = error == 0 ? errno : error;
        ::close(descriptor);
        errno = error;
    }
    return file;
}

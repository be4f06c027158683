#include "SongFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openSongDescriptor(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK only matters for the open itself: on a regular file reads never wait anyway.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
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
    if (error != 0) {
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

std::FILE* openSongFile(const std::string& path) {
    const int descriptor = openSongDescriptor(path);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
    }
    return file;
}

void throwIfNoSongOpens(int error, const std::string& path) {
    if (error == EMFILE || error == ENFILE || error == ENOMEM) {
        throw NoSongOpens("Das System öffnet zur Zeit keine Datei (" + path + ": " +
                          std::strerror(error) + ").");
    }
}

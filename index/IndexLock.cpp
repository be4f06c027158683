#include "IndexLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A lock of the open file description, not of the process: the game's own fallback listing
// keeps its claim while the game opens and closes the same file to read it. Where the system
// has no such record lock, flock() gives the same for the whole file.
#ifdef F_OFD_SETLK
bool lockWhole(int descriptor, short type) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_SETLK, &whole) == 0;
}

bool tryClaim(int descriptor) {
    return lockWhole(descriptor, F_WRLCK);
}

bool heldByOther(int descriptor) {
    struct flock whole {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
}
#else
bool tryClaim(int descriptor) {
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

bool heldByOther(int descriptor) {
    if (::flock(descriptor, LOCK_SH | LOCK_NB) == 0) {
        ::flock(descriptor, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}
#endif

bool claimedElsewhere(int error) {
    return error == EAGAIN || error == EACCES || error == EWOULDBLOCK;
}

}  // namespace

bool IndexLock::claim(int descriptor) {
    if (tryClaim(descriptor)) {
        return true;
    }
    return !claimedElsewhere(errno);
}

bool IndexLock::isClaimed(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool claimed = heldByOther(descriptor);
    ::close(descriptor);
    return claimed;
}

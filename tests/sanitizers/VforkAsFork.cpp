// Linked into every program of a ThreadSanitizer build (TONLOTTO_TSAN), nowhere else.
//
// Qt 6.4 starts programs with clone(CLONE_VM | CLONE_VFORK). The clone interceptor of the TSan
// runtimes here (GCC 12, clang 14) does its fork bookkeeping in the child, which shares the
// parent's memory, so it lands in the parent's thread state: under GCC the parent thread's
// mutexes go unseen from then on and every later handshake looks like a race; under clang the
// runtime aborts. As TSan does with vfork() itself, such a clone runs as a plain fork here; Qt
// takes the same child path when it has to fork.

#include <cstdarg>

#include <sched.h>
#include <sys/types.h>

extern "C" int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg,
                                   pid_t* parentTid, void* tls, pid_t* childTid);

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
    std::va_list rest;
    va_start(rest, arg);
    auto* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    constexpr int kSharedMemoryFork = CLONE_VM | CLONE_VFORK;
    if ((flags & kSharedMemoryFork) == kSharedMemoryFork) {
        flags &= ~kSharedMemoryFork;
    }
    return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}

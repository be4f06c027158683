#include "ExitSignals.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace {

extern "C" void exitAtOnce(int) {
    endProcessAtOnce(0);
}

}  // namespace

void installExitOnSignals() {
    std::signal(SIGTERM, exitAtOnce);
    std::signal(SIGINT, exitAtOnce);
#ifdef SIGHUP
    std::signal(SIGHUP, exitAtOnce);
#endif
}

// Both calls are async-signal-safe. The standard streams stay for whatever the end still says.
void endProcessAtOnce(int status) {
    close_range(STDERR_FILENO + 1, ~0U, 0);
    std::_Exit(status);
}

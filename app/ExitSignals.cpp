/*
 * Routes termination signals to a handler that ends the process without running destructors or
 * atexit handlers.
 */
#include "ExitSignals.h"

#include <csignal>
#include <cstdlib>

namespace {

extern "C" void exitAtOnce(int) {
    std::_Exit(0);  // async-signal-safe
}

}  // namespace

void installExitOnSignals() {
    std::signal(SIGTERM, exitAtOnce);
    std::signal(SIGINT, exitAtOnce);
#ifdef SIGHUP
    std::signal(SIGHUP, exitAtOnce);
#endif
}

#pragma once

// Makes SIGTERM, SIGINT and SIGHUP end the process at once with exit status 0, as closing the
// window does: no clean-up of the game's own runs, a running listing process goes on.
void installExitOnSignals();

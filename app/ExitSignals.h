#pragma once

// Makes SIGTERM, SIGINT and SIGHUP end the process at once with exit status 0, as closing the
// window does: no clean-up of the game's own runs, a running listing process goes on.
void installExitOnSignals();

// Ends the process at once with `status`, from any thread or signal handler. Its descriptors are
// closed first: the kernel holds back a process's end while one of its threads waits for a hung
// disk's answer (a FUSE or network file system), and with it the connections to the display and
// the sound server, so the window would stay on the screen until the disk answers.
[[noreturn]] void endProcessAtOnce(int status);

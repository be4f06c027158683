#pragma once

#include <memory>

class QApplication;

// Creates the application object, named for the desktop. When Qt's platform plugin cannot start
// (no graphical desktop to connect to: no or a wrong display, no Wayland compositor, a platform
// whose plugin is not installed), the program says so in German on its error output, with the
// platform and display it tried and why, and ends with status 1, instead of Qt's English abort.
// The platform is whatever Qt picks (X11, Wayland, offscreen ...); only its failure to start
// counts. Qt's messages from the start, and whatever the libraries below it write to the error
// output meanwhile, are held back and passed on once the application stands.
std::unique_ptr<QApplication> createApplication(int& argc, char** argv);

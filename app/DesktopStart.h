#pragma once

#include <memory>

class QApplication;

// Creates the application object. When Qt's platform plugin cannot start (no graphical desktop
// to connect to: no or a wrong display, a platform that is not there), the program says so in
// German on its error output, with the platform and display it tried, and ends with status 1,
// instead of Qt's English abort. The platform is whatever Qt picks (X11, Wayland, offscreen ...);
// only its failure to start counts. Qt's messages from the start are held back and passed on
// once the application stands.
std::unique_ptr<QApplication> createApplication(int& argc, char** argv);

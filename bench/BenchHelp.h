#pragma once

#include <cstdio>
#include <cstring>

// Every benchmark answers --help (or -h) as its first argument with what it measures and how it
// is called; main returns 0 when this is true.
inline bool answeredHelp(int argc, char** argv, const char* help) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(help, stdout);
        return true;
    }
    return false;
}

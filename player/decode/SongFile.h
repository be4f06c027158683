#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

// The system opens no song at all now: it has no file handle or no memory left for the game
// (EMFILE, ENFILE, ENOMEM). Whichever file is asked for, neither its sound nor its tags can be
// read. Every other failure to open a song concerns that one file.
class NoSongOpens final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws NoSongOpens, naming path, when error (an errno value) says that no song opens now.
void throwIfNoSongOpens(int error, const std::string& path);

// Opens a song for reading, never waiting for anything: a FIFO opened for reading would wait for
// a writer, a device may wait for its hardware. Only a regular file is opened; anything else under
// a song's name (a FIFO, socket, device or folder) gives nullptr with errno set, as std::fopen
// does, and so does a path with a NUL byte, which would name the file before it. The file is
// closed on exec, so a started program does not inherit it.
std::FILE* openSongFile(const std::string& path);

// The same, as a descriptor (-1 with errno set), for readers that take one.
int openSongDescriptor(const std::string& path);

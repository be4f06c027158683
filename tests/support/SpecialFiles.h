#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// What a download, a program or a slip of the hand can leave under a song's or the index's
// name, none of it a regular file.
enum class SpecialFile { Fifo, Socket, CharacterDevice, Folder };

inline const char* specialFileName(SpecialFile kind) {
    switch (kind) {
        case SpecialFile::Fifo:
            return "Fifo";
        case SpecialFile::Socket:
            return "Socket";
        case SpecialFile::CharacterDevice:
            return "CharacterDevice";
        case SpecialFile::Folder:
            return "Folder";
    }
    return "";
}

// Makes one at `path`: a FIFO nobody writes to, a bound socket nobody listens on, a link to
// /dev/zero, an empty folder.
inline void makeSpecialFile(SpecialFile kind, const std::filesystem::path& path) {
    const auto fail = [&](const char* what) {
        throw std::system_error(errno, std::generic_category(), what + path.string());
    };
    switch (kind) {
        case SpecialFile::Fifo:
            if (::mkfifo(path.c_str(), 0644) != 0) {
                fail("mkfifo ");
            }
            break;
        case SpecialFile::Socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (path.string().size() >= sizeof(address.sun_path)) {
                errno = ENAMETOOLONG;
                fail("socket ");
            }
            std::strcpy(address.sun_path, path.c_str());
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address),
                                                     sizeof(address)) == 0;
            if (socket >= 0) {
                ::close(socket);
            }
            if (!bound) {
                fail("socket ");
            }
            break;
        }
        case SpecialFile::CharacterDevice:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case SpecialFile::Folder:
            std::filesystem::create_directory(path);
            break;
    }
}

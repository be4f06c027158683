// The floor that ListingBench measures the listing against: the plainest walk the kernel allows.
// One thread, each folder opened relative to its parent, its entries read with getdents64 into
// one 64 KiB buffer, kinds from the entries alone; prints the path of every regular file whose
// name ends in ".mp3" in any letter case, one per line.
//
//   ListingFloor FOLDER

#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench/BenchHelp.h"

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

char g_entries[kBufferBytes];
std::string g_output;

bool isMp3(const char* name, std::size_t length) {
    return length >= 4 && name[length - 4] == '.' && (name[length - 3] | 0x20) == 'm' &&
           (name[length - 2] | 0x20) == 'p' && name[length - 1] == '3';
}

void flush() {
    std::size_t at = 0;
    while (at < g_output.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, g_output.data() + at, g_output.size() - at);
        if (written <= 0) {
            std::exit(1);
        }
        at += static_cast<std::size_t>(written);
    }
    g_output.clear();
}

// Folders found are read after their parent's entries, so one buffer serves the whole walk.
void walk(int folder, std::string& path) {
    std::string subfolders;  // NUL-separated names
    for (;;) {
        const ssize_t read = ::getdents64(folder, g_entries, kBufferBytes);
        if (read <= 0) {
            break;
        }
        for (ssize_t at = 0; at < read;) {
            const auto* entry = reinterpret_cast<const dirent64*>(g_entries + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            const std::size_t length = std::strlen(name);
            if (entry->d_type == DT_DIR) {
                if (!(name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.')))) {
                    subfolders.append(name, length + 1);
                }
            } else if (entry->d_type == DT_REG && isMp3(name, length)) {
                g_output.append(path).append(name, length).push_back('\n');
                if (g_output.size() >= kBufferBytes) {
                    flush();
                }
            }
        }
    }
    for (std::size_t at = 0; at < subfolders.size();) {
        const char* name = subfolders.c_str() + at;
        const std::size_t length = std::strlen(name);
        at += length + 1;
        const int sub = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            const std::size_t pathLength = path.size();
            path.append(name, length).push_back('/');
            walk(sub, path);
            path.resize(pathLength);
            ::close(sub);
        }
    }
}

}  // namespace

constexpr const char* kHelp =
    "usage: ListingFloor FOLDER\n"
    "The floor ListingBench measures the listing against: a plain one-thread getdents64 walk\n"
    "that prints the path of every regular file in FOLDER and below whose name ends in\n"
    "\".mp3\".\n";

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv, kHelp)) {
        return 0;
    }
    if (argc != 2) {
        std::fputs("usage: ListingFloor FOLDER\n", stderr);
        return 2;
    }
    std::string path = argv[1];
    const int root = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (!path.ends_with('/')) {
        path += '/';
    }
    walk(root, path);
    ::close(root);
    flush();
    return 0;
}

#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

// A file that lives in memory only (memfd), reachable by a path as code that opens files by
// name needs: each fuzz input replaces its bytes, with no disk involved.
class MemoryFile {
public:
    MemoryFile() : m_fd(memfd_create("fuzz-input", MFD_CLOEXEC)) {
        if (m_fd < 0) {
            throw std::system_error(errno, std::generic_category(), "memfd_create");
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& path() const { return m_path; }

    // Overwrites the bytes, then cuts what is left beyond them when the file was longer: the pages
    // stay, so replacing them costs no more than copying them.
    void assign(std::string_view bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0) {
                throw std::system_error(errno, std::generic_category(), "pwrite");
            }
            done += static_cast<std::size_t>(n);
        }
        if (bytes.size() < m_size && ::ftruncate(m_fd, static_cast<off_t>(bytes.size())) != 0) {
            throw std::system_error(errno, std::generic_category(), "ftruncate");
        }
        m_size = bytes.size();
    }

    // Makes `name` a link to this file, for code that looks for its file by name in a folder;
    // again when the code under test has deleted the link.
    void linkAs(const std::filesystem::path& name) const {
        if (!std::filesystem::is_symlink(name)) {
            std::filesystem::create_symlink(m_path, name);
        }
    }

private:
    int m_fd;
    std::string m_path;
    mutable std::size_t m_size = 0;
};

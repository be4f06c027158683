#pragma once

#include <filesystem>
#include <utility>

#include <sys/mount.h>

// A disk of 64 KiB mounted over a folder of the test's (a tmpfs; root only): a listing into it
// fills it up. Unmounted when it goes; mounted() is false where the test may not mount.
class SmallDisk {
public:
    explicit SmallDisk(std::filesystem::path folder)
        : m_folder(std::move(folder)),
          m_mounted(::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=64k") == 0) {}
    ~SmallDisk() {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

private:
    std::filesystem::path m_folder;
    bool m_mounted;
};

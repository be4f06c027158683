/*
 * Merges the home folder, the music folder and the mounted volumes into one ordered list. Paths
 * pass through normalFolder first, so that comparisons see one spelling. The top of the tree is
 * added unconditionally, so the list is never empty.
 */
#include "OfferedDrives.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "browse/NormalFolder.h"

namespace {

// Where desktops and players mount removable media and further disks.
constexpr std::array<std::string_view, 3> kMediaFolders = {"/media", "/run/media", "/mnt"};

bool isMediaMount(const std::string& root) {
    return std::any_of(kMediaFolders.begin(), kMediaFolders.end(), [&](std::string_view folder) {
        // The character after the prefix must be a slash: "/media/usb" passes, "/mediathek" does
        // not.
        return root == folder || (root.starts_with(folder) && root.size() > folder.size() &&
                                  root[folder.size()] == '/');
    });
}

}  // namespace

std::vector<DriveProvider::Drive> offeredDrives(const DriveSources& sources) {
    std::vector<DriveProvider::Drive> offered;
    const std::string home = sources.home.empty() ? std::string() : normalFolder(sources.home);
    // A home or music folder at "/" is left out here, since that entry follows below.
    if (!home.empty() && home != "/") {
        offered.push_back({home, QStringLiteral("Persönlicher Ordner")});
    }
    if (!sources.music.empty()) {
        const std::string music = normalFolder(sources.music);
        if (music != home && music != "/") {
            offered.push_back({music, QStringLiteral("Musik")});
        }
    }
    offered.push_back({"/", {}});

    std::vector<DriveProvider::Drive> media;
    for (const DriveSources::Volume& volume : sources.volumes) {
        const std::string root = normalFolder(volume.root);
        // When a mount point turns up twice, the first volume and its label stay.
        const bool known = std::any_of(media.begin(), media.end(),
                                       [&](const auto& drive) { return drive.root == root; });
        if (isMediaMount(root) && !known) {
            media.push_back({root, volume.label});
        }
    }
    std::sort(media.begin(), media.end(),
              [](const auto& a, const auto& b) { return a.root < b.root; });
    offered.insert(offered.end(), media.begin(), media.end());
    return offered;
}

#pragma once

#include <filesystem>

// The claim of one listing on the index file: a lock that the kernel holds for the open file and
// drops when it is closed or its process dies, so a listing that was killed never leaves the
// index claimed. Readers take no lock: a game plays from an index while it is being written.
namespace IndexLock {

// Claims the index open at descriptor for the caller's writing. False when another listing holds
// it. A file system that keeps no locks (some network mounts) lets every listing claim it.
bool claim(int descriptor);

// Whether a listing is writing the index at file now; false when there is no such file.
bool isClaimed(const std::filesystem::path& file);

}  // namespace IndexLock

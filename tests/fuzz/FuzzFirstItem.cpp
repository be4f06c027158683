// Fuzzes the search's first-item read on arbitrary bytes as an index file, against a plain
// reading of the rule: the head of the file up to its first comma or the end of its first line
// (CR, or CR LF), leading blanks skipped. The bytes stay in memory; the index's name in the
// folder links to them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "index/FirstItem.h"
#include "index/SongIndex.h"
#include "tests/fuzz/MemoryFile.h"
#include "tests/support/TempFolder.h"

namespace {

std::string expectedItem(std::string_view file) {
    std::size_t at = 0;
    while (at < file.size() && file[at] == ' ') {
        ++at;
    }
    std::string item;
    while (at < file.size() && file[at] != '\r' && file[at] != ',') {
        item += file[at++];
    }
    return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile memory;
    static const TempFolder folder;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    memory.assign(file);
    memory.linkAs(folder.path() / std::string(SongIndex::kFileName));
    if (readFirstItem(folder.path()) != expectedItem(file)) {
        std::fprintf(stderr, "first item differs from the rule\n");
        std::abort();
    }
    return 0;
}

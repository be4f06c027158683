// tonlotto-list: writes the song index for one folder into TonLotto.idx in the current
// directory. The game starts it detached and never waits for it; it runs on when the game ends.
//
//   tonlotto-list FOLDER
//   tonlotto-list --hex FOLDER-BYTES-IN-HEX

#include <iostream>
#include <span>

#include "index/IndexListing.h"
#include "index/ListingArguments.h"
#include "index/SongIndex.h"

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
    const auto folder = ListingArguments::folder(arguments);
    if (!folder) {
        std::cerr << "usage: tonlotto-list FOLDER | tonlotto-list --hex FOLDER-IN-HEX\n";
        return 2;
    }
    return writeIndexListing(*folder, SongIndex::kFileName, std::cerr) ? 0 : 1;
}

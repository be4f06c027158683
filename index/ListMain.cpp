// tonlotto-list: writes the song index for one folder into TonLotto.idx in the current
// directory. The game starts it detached and never waits for it; it runs on when the game ends.
// `tonlotto-list --help` tells how to call it.

#include <iostream>
#include <span>
#include <system_error>
#include <variant>

#include "index/IndexListing.h"
#include "index/ListingArguments.h"
#include "index/ListingReport.h"
#include "index/SongIndex.h"

namespace {

constexpr int kIndexFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kIndexBusy = 3;

}  // namespace

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
    const ListingArguments::Request request = ListingArguments::parse(arguments);
    if (std::holds_alternative<ListingArguments::Help>(request)) {
        std::cout << ListingArguments::usage();
        return 0;
    }
    if (const auto* invalid = std::get_if<ListingArguments::Invalid>(&request)) {
        if (!invalid->problem.empty()) {
            std::cerr << "tonlotto-list: " << invalid->problem << '\n';
        }
        std::cerr << ListingArguments::usage();
        return kBadArguments;
    }
    const auto& listing = std::get<ListingArguments::Listing>(request);
    const ListingReportSender report(listing.reportDescriptor);
    if (const std::error_code failure =
            writeIndexListing(listing.folder, SongIndex::kFileName, std::cerr)) {
        report.send(failure);
        // Another listing holds the index: it is left to that one, untouched.
        return failure == std::errc::device_or_resource_busy ? kIndexBusy : kIndexFailed;
    }
    return 0;
}

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The index file does not exist (the classic error 53). The round controller answers it by
// opening the folder chooser; every other failure of the index is a std::runtime_error.
class MissingIndexError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The line number drawn last, carried through one run of the round controller (restarts
// included); empty at the start of each run. An empty number equals no line number.
struct PreviousNumber {
    std::optional<std::int64_t> value;
};

// The song index "TonLotto.idx" in a folder (the game's current directory): one full path per
// line. It is read anew for every operation and never held open between two of them.
class SongIndex {
public:
    static constexpr std::string_view kFileName = "TonLotto.idx";

    explicit SongIndex(std::filesystem::path folder = ".");

    // The index's path under whatever letter case it has on disk; MissingIndexError when absent.
    std::filesystem::path locate() const;

    // The number of lines (1 or more); nullopt after deleting an index that held no bytes.
    std::optional<std::int64_t> ZaehleTitel() const;

    // Draws a line number 1..n different from the previous one (the previous number is updated)
    // and returns that line, decoded by WandleUmlaute.
    std::string ZieheTitel(std::int64_t n, PreviousNumber& previous,
                           const std::function<double()>& random) const;

private:
    std::filesystem::path m_folder;
};

// A line's bytes as text (UTF-8): a valid UTF-8 line stays byte for byte; any other line is
// decoded as the old listing wrote it (seven umlaut bytes, the rest Windows-1252).
std::string WandleUmlaute(std::string_view line);

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "index/LineReader.h"
#include "tests/index/FileBytes.h"

// The lines of a file as LineReader gives them, and where each starts: after the line before and
// the line end that the file holds behind it (CR, CR LF, or none at the very end).
struct ReaderLines {
    std::vector<std::string> lines;
    std::vector<std::int64_t> starts;
};

inline ReaderLines readerLines(const std::filesystem::path& file) {
    const std::string bytes = readBytes(file);
    ReaderLines read;
    LineReader reader(file);
    std::size_t start = 0;
    for (std::string line; reader.readLine(line);) {
        read.starts.push_back(static_cast<std::int64_t>(start));
        std::size_t end = start + line.size();
        if (end < bytes.size()) {  // a CR, and the LF of a CR LF
            end += end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        }
        start = end;
        read.lines.push_back(std::move(line));
    }
    return read;
}

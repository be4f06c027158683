#include "FirstItem.h"

#include <exception>

#include "SongIndex.h"

#include "index/LineReader.h"

std::string readFirstItem(const std::filesystem::path& indexFolder) {
    // An index that cannot be found, opened or read gives no item.
    try {
        LineReader reader(SongIndex(indexFolder).locate());
        std::string line;
        if (!reader.readLine(line)) {
            return {};
        }
        const auto begin = line.find_first_not_of(' ');
        if (begin == std::string::npos) {
            return {};
        }
        return line.substr(begin, line.find(',', begin) - begin);
    } catch (const std::exception&) {
        return {};
    }
}

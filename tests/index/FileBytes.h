#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A small file with one byte in it, its folders made as needed: stands for a song in a tree.
inline void makeFile(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "x";
}

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "index/IndexWriter.h"
#include "tests/index/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(IndexWriter, LineReachesTheFileWhileTheWriterIsOpen) {
    TempFolder temp;
    const fs::path index = temp.path() / "TonLotto.idx";
    IndexWriter writer(index);
    writer.writeLine("/Musik/a.mp3");

    // The walk may sit in a slow folder for long; the line must not wait for the next one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (readBytes(index).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(readBytes(index), "/Musik/a.mp3\r\n");
    EXPECT_EQ(writer.close(), std::error_code());
}

TEST(IndexWriter, ManyLinesArriveWholeAndInOrder) {
    TempFolder temp;
    const fs::path index = temp.path() / "TonLotto.idx";
    std::string expected;
    {
        IndexWriter writer(index);
        for (int i = 0; i < 100000; ++i) {
            const std::string line = "/Musik/Titel " + std::to_string(i) + ".mp3";
            writer.writeLine(line);
            expected += line + "\r\n";
        }
    }
    EXPECT_EQ(readBytes(index), expected);
}

}  // namespace

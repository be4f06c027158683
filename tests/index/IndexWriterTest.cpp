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

// A line found before a slow stretch of the walk must not wait for the next one: the writer's own
// thread writes it in time, and so does a caller that hands over a block (empty ones too) after
// each folder.
TEST(IndexWriter, LineReachesTheFileWhileTheWriterIsOpen) {
    for (const auto flushing :
         {IndexWriter::Flushing::byOwnThread, IndexWriter::Flushing::byCaller}) {
        TempFolder temp;
        const fs::path index = temp.path() / "TonLotto.idx";
        IndexWriter writer(index, flushing);
        writer.writeLines("/Musik/a.mp3\r\n");

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (readBytes(index).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (flushing == IndexWriter::Flushing::byCaller) {
                writer.writeLines("");
            }
        }
        EXPECT_EQ(readBytes(index), "/Musik/a.mp3\r\n");
        EXPECT_EQ(writer.close(), std::error_code());
    }
}

TEST(IndexWriter, ManyLinesArriveWholeAndInOrder) {
    for (const auto flushing :
         {IndexWriter::Flushing::byOwnThread, IndexWriter::Flushing::byCaller}) {
        TempFolder temp;
        const fs::path index = temp.path() / "TonLotto.idx";
        std::string expected;
        {
            IndexWriter writer(index, flushing);
            std::string block;
            for (int i = 0; i < 100000; ++i) {
                block += "/Musik/Titel " + std::to_string(i) + ".mp3\r\n";
                if (i % 7 == 0) {
                    writer.writeLines(block);
                    expected += block;
                    block.clear();
                }
            }
            writer.writeLines(block);
            expected += block;
        }
        EXPECT_EQ(readBytes(index), expected);
    }
}

// The game's own listing thread keeps its claim while the game reads the same file: a second
// writer, in the same process too, leaves the index as it is until the first has closed.
TEST(IndexWriter, SecondWriterLeavesAClaimedIndexAlone) {
    TempFolder temp;
    const fs::path index = temp.path() / "TonLotto.idx";
    IndexWriter first(index, IndexWriter::Flushing::byCaller);
    first.writeLines(std::string(300 * 1024, 'x') + "\r\n");
    readBytes(index);  // opens and closes the file, as a round does

    try {
        IndexWriter second(index);
        ADD_FAILURE() << "a second writer took the index";
    } catch (const std::system_error& failure) {
        EXPECT_EQ(failure.code(), std::errc::device_or_resource_busy);
    }
    EXPECT_EQ(readBytes(index).size(), 300U * 1024 + 2);

    EXPECT_EQ(first.close(), std::error_code());
    IndexWriter third(index);
    EXPECT_EQ(readBytes(index), "");
}

}  // namespace

/*
 * Joins the folder walk to the index writer: each block of lines the walk finds goes straight into
 * the writer, and exceptions that arrive here become error codes.
 */
#include "IndexListing.h"

#include <new>
#include <ostream>
#include <stdexcept>

#include "index/FolderWalk.h"
#include "index/IndexWriter.h"

std::error_code writeIndexListing(const std::filesystem::path& folder,
                                  const std::filesystem::path& indexFile, std::ostream& problems,
                                  std::stop_token stop) {
    try {
        // With one walker nothing runs beside it: it writes the index itself.
        const unsigned walkers = FolderWalk::walkersForThisProcess();
        // The walk below must get the same count: it passes on empty blocks only with one walker,
        // and byCaller flushing needs them to write on time.
        IndexWriter writer(indexFile, walkers > 1 ? IndexWriter::Flushing::byOwnThread
                                                  : IndexWriter::Flushing::byCaller);
        // Full paths, also when the folder was given relative to the current directory.
        std::error_code error;
        std::filesystem::path root = std::filesystem::absolute(folder, error);
        // Without an absolute path the walk still runs, and the index then holds paths as relative
        // as the folder given.
        if (error) {
            root = folder;
        }
        FolderWalk walk([&writer](std::string_view lines) { writer.writeLines(lines); }, problems,
                        walkers);
        walk.walk(root, stop);
        // Closed here because the destructor would drop the failure; walk() has joined its
        // helpers, so no block can still arrive. Skipped folders, or a requested stop, leave the
        // code empty.
        if (const std::error_code failure = writer.close()) {
            problems << "tonlotto-list: cannot write " << indexFile.string() << ": "
                     << failure.message() << '\n';
            return failure;
        }
        return {};
    } catch (const std::system_error& failure) {
        problems << "tonlotto-list: " << failure.what() << '\n';
        return failure.code();
    } catch (const std::bad_alloc& failure) {
        problems << "tonlotto-list: " << failure.what() << '\n';
        return std::make_error_code(std::errc::not_enough_memory);
    } catch (const std::exception& failure) {
        problems << "tonlotto-list: " << failure.what() << '\n';
        return std::make_error_code(std::errc::io_error);
    }
}

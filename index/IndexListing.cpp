#include "IndexListing.h"

#include <ostream>
#include <stdexcept>
#include <system_error>

#include "index/FolderWalk.h"
#include "index/IndexWriter.h"

bool writeIndexListing(const std::filesystem::path& folder, const std::filesystem::path& indexFile,
                       std::ostream& problems, std::stop_token stop) {
    try {
        IndexWriter writer(indexFile);
        // Full paths, also when the folder was given relative to the current directory.
        std::error_code error;
        std::filesystem::path root = std::filesystem::absolute(folder, error);
        if (error) {
            root = folder;
        }
        FolderWalk walk([&writer](const std::string& path) { writer.writeLine(path); }, problems);
        walk.walk(root, stop);
        if (!writer.close()) {
            problems << "tonlotto-list: cannot write " << indexFile.string() << '\n';
            return false;
        }
        return true;
    } catch (const std::exception& failure) {
        problems << "tonlotto-list: " << failure.what() << '\n';
        return false;
    }
}

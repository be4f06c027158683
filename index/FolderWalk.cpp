#include "FolderWalk.h"

#include <algorithm>
#include <ostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

template <typename Char>
bool endsWithMp3(std::basic_string_view<Char> name) {
    constexpr std::string_view kSuffix = ".mp3";
    if (name.size() < kSuffix.size()) {
        return false;
    }
    const auto tail = name.substr(name.size() - kSuffix.size());
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](Char c, char lower) {
        return (c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c) ==
               static_cast<Char>(lower);
    });
}

template <typename Char>
bool holdsLineEnd(std::basic_string_view<Char> text) {
    return std::any_of(text.begin(), text.end(), [](Char c) { return c == '\r' || c == '\n'; });
}

using NativeView = std::basic_string_view<fs::path::value_type>;

// The last component of an entry's path, without a copy.
NativeView namePart(const fs::path& path) {
    const NativeView whole = path.native();
    const auto slash = whole.find_last_of(fs::path::preferred_separator);
    return slash == NativeView::npos ? whole : whole.substr(slash + 1);
}

}  // namespace

FolderWalk::FolderWalk(FoundHandler onFound, std::ostream& problems)
    : m_onFound(std::move(onFound)), m_problems(problems) {}

bool FolderWalk::isMp3Name(std::string_view name) {
    return endsWithMp3(name);
}

void FolderWalk::walk(const fs::path& folder, std::stop_token stop) {
    if (holdsLineEnd(NativeView(folder.native()))) {
        report("skipped folder with a line break in its path", folder);
        return;
    }
    std::vector<fs::path> pending{folder};
    while (!pending.empty() && !stop.stop_requested()) {
        const fs::path next = std::move(pending.back());
        pending.pop_back();
        visit(next, pending, stop);
    }
}

void FolderWalk::visit(const fs::path& folder, std::vector<fs::path>& pending,
                       const std::stop_token& stop) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        report("cannot read folder", folder, error.message());
        return;
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            report("cannot read folder", folder, error.message());
            return;
        }
        if (stop.stop_requested()) {
            return;
        }
        const fs::directory_entry& entry = *it;
        const NativeView nameView = namePart(entry.path());

        // The type as the folder listing gives it; a link is looked through only when its
        // name makes it a candidate.
        const fs::file_type type = entry.symlink_status(error).type();
        if (error) {
            continue;  // vanished meanwhile
        }
        if (type == fs::file_type::directory) {
            if (holdsLineEnd(nameView)) {
                report("skipped folder with a line break in its name", entry.path());
            } else {
                pending.push_back(entry.path());
            }
            continue;
        }
        if (!endsWithMp3(nameView)) {
            continue;
        }
        const bool regular = type == fs::file_type::regular ||
                             (type == fs::file_type::symlink && entry.is_regular_file(error));
        if (!regular) {
            continue;
        }
        if (holdsLineEnd(nameView)) {
            report("skipped file with a line break in its name", entry.path());
            continue;
        }
        m_onFound(entry.path().string());
    }
}

void FolderWalk::report(std::string_view what, const fs::path& path, std::string_view reason) {
    m_problems << "tonlotto-list: " << what << ": " << path.string();
    if (!reason.empty()) {
        m_problems << ": " << reason;
    }
    m_problems << '\n';
}

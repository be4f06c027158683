#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "index/FolderWalk.h"
#include "index/IndexListing.h"
#include "tests/index/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Index lines into `lines`; fails the test unless every line, the last one too, ends in CR LF and
// no other CR stands in them (a lone LF stays inside its line).
void addLines(std::string_view bytes, std::multiset<std::string>& lines) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line without CR LF: " << bytes.substr(start);
            break;
        }
        const std::string line(bytes.substr(start, end - start));
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        lines.insert(line);
        start = end + 2;
    }
}

std::multiset<std::string> indexLines(const fs::path& file) {
    std::multiset<std::string> lines;
    addLines(readBytes(file), lines);
    return lines;
}

// A walk's handler that collects the lines it is handed.
FolderWalk::FoundHandler collectInto(std::multiset<std::string>& found) {
    return [&found](std::string_view lines) { addLines(lines, found); };
}

// A tree with everything a listing can get wrong: letter case, hidden entries, a folder named
// like an MP3, links (to files, to folders, dangling, in a loop), special files under MP3 names,
// names that a shell or a line format would mangle, and names with a CR that cannot stand on
// one line.
struct FixtureTree {
    explicit FixtureTree(const fs::path& root) : root(root) {
        const std::vector<std::string> listed = {
            "top.mp3",
            "Upper.MP3",
            "Mixed.Mp3",
            ".hidden.mp3",
            ".versteckt/geheim.mp3",
            "x.mp3/inner.mp3",
            "a/b/c/deep.mp3",
            "with blank.mp3",
            "comma,name.mp3",
            "quote\"d'.mp3",
            "$HOME.mp3",
            "`tick`.mp3",
            "semi;colon.mp3",
            "and&.mp3",
            "-leading.mp3",
            "M\xc3\xbcller Stra\xc3\x9f"
            "e.mp3",
            "caf\xe9 latin1.mp3",
            "\x81\x94 oem/lied.mp3",
            "line\nfeed.mp3",
            "new\nline/inner.mp3",
        };
        for (const auto& name : listed) {
            makeFile(root / name);
            expected.insert((root / name).string());
        }
        std::string deep;
        for (int level = 0; level < 200; ++level) {
            deep += "d/";
        }
        makeFile(root / (deep + "bottom.mp3"));
        expected.insert((root / (deep + "bottom.mp3")).string());

        for (const char* name :
             {"notes.txt", "song.mp3.bak", "mp3", "a/cover.jpg", "track.mp", "carriage\rreturn.mp3",
              "wagen\rr\xc3\xbc"
              "cklauf/inner.mp3",
              "both\r\nends.mp3"}) {
            makeFile(root / name);
        }
        EXPECT_EQ(mkfifo((root / "fifo.mp3").c_str(), 0644), 0);
        fs::create_symlink("top.mp3", root / "link.mp3");
        expected.insert((root / "link.mp3").string());
        fs::create_symlink("missing.mp3", root / "dangling.mp3");
        fs::create_directory_symlink("a", root / "folderlink.mp3");
        fs::create_directory_symlink(".", root / "a/b/loop");
        fs::create_directory_symlink("../..", root / "a/b/c/up");
    }

    fs::path root;
    std::multiset<std::string> expected;
};

class FolderWalkThreads : public ::testing::TestWithParam<unsigned> {};

TEST_P(FolderWalkThreads, ListsEveryMp3FileOnceAndSkipsNamesWithCarriageReturns) {
    TempFolder temp;
    const FixtureTree tree(temp.path() / "Musik");

    std::multiset<std::string> found;
    std::ostringstream problems;
    FolderWalk walk(collectInto(found), problems, GetParam());
    walk.walk(tree.root / "");

    EXPECT_EQ(found, tree.expected);
    const std::string report = problems.str();
    for (const char* skipped : {"carriage\rreturn.mp3",
                                "wagen\rr\xc3\xbc"
                                "cklauf",
                                "both\r\nends.mp3"}) {
        EXPECT_NE(report.find((tree.root / skipped).string()), std::string::npos)
            << "not reported: " << skipped;
    }
    EXPECT_EQ(report.find("line\nfeed"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(OneAndSeveral, FolderWalkThreads, ::testing::Values(1u, 4u));

TEST(IndexListing, WritesFullPathsAsCrLfLinesAndReplacesAnOldIndex) {
    TempFolder temp;
    const FixtureTree tree(temp.path() / "Musik");
    const fs::path index = temp.path() / "TonLotto.idx";
    std::ofstream(index, std::ios::binary) << std::string(100000, 'o') << "\r\nold line\r\n";

    std::ostringstream problems;
    EXPECT_EQ(writeIndexListing(tree.root / "", index, problems), std::error_code());

    EXPECT_EQ(indexLines(index), tree.expected);
}

TEST(IndexListing, MissingFolderGivesAnEmptyIndexAndAReport) {
    TempFolder temp;
    const fs::path index = temp.path() / "TonLotto.idx";
    std::ostringstream problems;

    EXPECT_EQ(writeIndexListing(temp.path() / "gone/", index, problems), std::error_code());

    EXPECT_TRUE(fs::exists(index));
    EXPECT_EQ(fs::file_size(index), 0u);
    EXPECT_NE(problems.str().find("gone"), std::string::npos);
}

TEST(IndexListing, IndexThatCannotBeCreatedIsReported) {
    TempFolder temp;
    const fs::path index = temp.path() / "TonLotto.idx";
    fs::create_directory(index);  // a folder in its place: fails also for root
    std::ostringstream problems;

    EXPECT_EQ(writeIndexListing(temp.path(), index, problems), std::errc::is_a_directory);
    EXPECT_NE(problems.str().find("TonLotto.idx"), std::string::npos);
}

TEST(IndexListing, IndexThatCannotBeWrittenIsReported) {
    TempFolder temp;
    const FixtureTree tree(temp.path() / "Musik");
    std::ostringstream problems;

    // A disk that is full from the first byte on.
    EXPECT_EQ(writeIndexListing(tree.root / "", "/dev/full", problems),
              std::errc::no_space_on_device);
    EXPECT_NE(problems.str().find("cannot write /dev/full"), std::string::npos) << problems.str();
}

// A FIFO that a download left under the index's name, with nobody reading it: refused at once,
// not waited for (the game's fallback thread would hang on it for good).
TEST(IndexListing, FifoInThePlaceOfTheIndexIsReportedAtOnce) {
    TempFolder temp;
    const FixtureTree tree(temp.path() / "Musik");
    const fs::path index = temp.path() / "TonLotto.idx";
    ASSERT_EQ(mkfifo(index.c_str(), 0666), 0);
    std::ostringstream problems;

    EXPECT_EQ(writeIndexListing(tree.root, index, problems), std::errc::no_such_device_or_address);
    EXPECT_NE(problems.str().find("TonLotto.idx"), std::string::npos) << problems.str();
}

// Root reads every folder whatever its mode, so the walk then runs as "nobody" for a moment.
class EffectiveUser {
public:
    explicit EffectiveUser(uid_t user) : m_saved(geteuid()) {
        if (m_saved == 0 && user != 0) {
            EXPECT_EQ(setegid(user), 0);
            EXPECT_EQ(seteuid(user), 0);
        }
    }
    ~EffectiveUser() {
        if (m_saved == 0 && geteuid() != 0) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }
    EffectiveUser(const EffectiveUser&) = delete;
    EffectiveUser& operator=(const EffectiveUser&) = delete;

private:
    uid_t m_saved;
};

TEST(FolderWalk, UnreadableFolderIsPassedQuietlyAndTheWalkGoesOn) {
    constexpr uid_t kNobody = 65534;
    TempFolder temp;
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const fs::path root = temp.path() / "Musik";
    makeFile(root / "open/ok.mp3");
    makeFile(root / "locked/unseen.mp3");
    makeFile(root / "zzz/after.mp3");
    fs::permissions(root / "locked", fs::perms::none);

    std::multiset<std::string> found;
    std::ostringstream problems;
    {
        const EffectiveUser nobody(kNobody);
        FolderWalk walk(collectInto(found), problems);
        walk.walk(root);
    }
    fs::permissions(root / "locked", fs::perms::owner_all);

    if (found.contains((root / "locked/unseen.mp3").string())) {
        GTEST_SKIP() << "this user reads folders whatever their mode";
    }
    EXPECT_EQ(found, (std::multiset<std::string>{(root / "open/ok.mp3").string(),
                                                 (root / "zzz/after.mp3").string()}));
    EXPECT_EQ(problems.str(), "");
}

// A mount table line as /proc/self/mountinfo writes it.
std::string mountLine(const fs::path& mountPoint, const char* type) {
    std::string escaped;
    for (const char c : mountPoint.string()) {
        escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
    }
    return "40 25 0:21 / " + escaped + " rw,nosuid shared:12 - " + type + " none rw\n";
}

// The kernel's file systems mounted inside the walked tree, as they are under "/": the walk
// leaves them, and only them, out.
TEST(FolderWalk, PseudoFileSystemsInTheMountTableAreNotEntered) {
    TempFolder temp;
    const fs::path root = temp.path() / "wurzel";
    struct Mount {
        const char* folder;
        const char* type;
        bool walked;
    };
    const Mount kMounts[] = {
        {"proc", "proc", false},
        {"sys", "sysfs", false},
        {"sys/fs/cgroup", "cgroup2", false},
        {"dev", "devtmpfs", false},
        {"dev pts", "devpts", false},
        {"ramdisk", "tmpfs", true},
        {"Musik", "ext4", true},
        {"Musik/proc", nullptr, true},
    };
    std::ostringstream table;
    table << mountLine("/", "ext4");
    std::multiset<std::string> expected;
    for (const Mount& mount : kMounts) {
        makeFile(root / mount.folder / "lied.mp3");
        if (mount.type != nullptr) {
            table << mountLine(root / mount.folder, mount.type);
        }
        if (mount.walked) {
            expected.insert((root / mount.folder / "lied.mp3").string());
        }
    }
    std::istringstream mountInfo(table.str());

    std::multiset<std::string> found;
    std::ostringstream problems;
    FolderWalk walk(collectInto(found), problems, 2, PseudoMounts::fromMountInfo(mountInfo));
    walk.walk(root);

    EXPECT_EQ(found, expected);
    EXPECT_EQ(problems.str(), "");
}

TEST(FolderWalk, ThisSystemsProcAndSysAreMountPointsToSkip) {
    std::ifstream table("/proc/self/mountinfo");
    if (!table) {
        GTEST_SKIP() << "no mount table";
    }
    const PseudoMounts mounts = PseudoMounts::ofThisSystem();
    EXPECT_TRUE(mounts.isMountPoint("/proc"));
    EXPECT_TRUE(mounts.isMountPoint("/sys"));
    EXPECT_TRUE(mounts.isMountPoint("/usr/../proc")) << "known by the folder, not by its name";
    EXPECT_FALSE(mounts.isMountPoint("/"));
    EXPECT_FALSE(mounts.isMountPoint(fs::temp_directory_path()));
}

TEST(FolderWalk, StopRequestedEndsTheWalk) {
    TempFolder temp;
    const FixtureTree tree(temp.path() / "Musik");
    std::stop_source stop;
    stop.request_stop();
    std::multiset<std::string> found;
    std::ostringstream problems;

    FolderWalk walk(collectInto(found), problems, 4);
    walk.walk(tree.root, stop.get_token());

    EXPECT_TRUE(found.empty());
}

TEST(FolderWalk, Mp3NameInAnyLetterCase) {
    struct Case {
        const char* name;
        bool mp3;
    };
    for (const Case& c : {Case{"a.mp3", true}, Case{"a.MP3", true}, Case{"a.mP3", true},
                          Case{".mp3", true}, Case{"a.mp3 ", false}, Case{"a.mp4", false},
                          Case{"mp3", false}, Case{"a.mp3.txt", false}, Case{"", false}}) {
        EXPECT_EQ(FolderWalk::isMp3Name(c.name), c.mp3) << '"' << c.name << '"';
    }
}

// A huge folder (on a slow disk its reading takes long) hands its first lines over before its end,
// each block whole lines.
TEST(FolderWalk, HugeFolderHandsOverItsLinesInBlocks) {
    TempFolder temp;
    const fs::path root = temp.path() / "Musik";
    std::multiset<std::string> expected;
    for (int song = 0; song < 3000; ++song) {
        makeFile(root / ("Lied " + std::to_string(song) + ".mp3"));
        expected.insert((root / ("Lied " + std::to_string(song) + ".mp3")).string());
    }
    std::multiset<std::string> found;
    int blocks = 0;
    std::ostringstream problems;
    FolderWalk walk(
        [&](std::string_view lines) {
            blocks += lines.empty() ? 0 : 1;
            addLines(lines, found);
        },
        problems, 2);
    walk.walk(root);

    EXPECT_EQ(found, expected);
    EXPECT_GE(blocks, 3);
}

// A tree far deeper than the descriptors the process may hold (a limit of a few dozen more than
// are open), with a second folder beside the next level at every level, so that a folder still
// waits to be read beside every level of the way down: walked to its bottom.
TEST(FolderWalk, DeepTreeNeedsFewDescriptors) {
    TempFolder temp;
    const fs::path root = temp.path() / "Musik";
    std::multiset<std::string> expected;
    fs::path level = root;
    for (int depth = 0; depth < 300; ++depth) {
        makeFile(level / "daneben/lied.mp3");
        expected.insert((level / "daneben/lied.mp3").string());
        level /= "tiefer";
    }
    const auto openNow =
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    few.rlim_cur = static_cast<rlim_t>(openNow + 48);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    std::multiset<std::string> found;
    std::ostringstream problems;
    FolderWalk walk(collectInto(found), problems, 1);
    walk.walk(root);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(found, expected);
    EXPECT_EQ(problems.str(), "");
}

// Sets the calling thread's CPUs to the first `count` of those it may use, for the test's time.
class AllowedCpus {
public:
    explicit AllowedCpus(int count) {
        EXPECT_EQ(sched_getaffinity(0, sizeof(m_saved), &m_saved), 0);
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        }
        EXPECT_EQ(sched_setaffinity(0, sizeof(fewer), &fewer), 0);
    }
    ~AllowedCpus() { EXPECT_EQ(sched_setaffinity(0, sizeof(m_saved), &m_saved), 0); }
    AllowedCpus(const AllowedCpus&) = delete;
    AllowedCpus& operator=(const AllowedCpus&) = delete;

private:
    cpu_set_t m_saved;
};

std::size_t threadsOfThisProcess() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// Walkers follow the CPUs the process may use, not the machine's; with one CPU the walk runs on
// the caller's thread alone.
TEST(FolderWalk, WalkersFollowTheCpusThisProcessMayUse) {
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one CPU only";
    }
    {
        const AllowedCpus two(2);
        EXPECT_EQ(FolderWalk::walkersForThisProcess(), 2u);
    }
    TempFolder temp;
    const FixtureTree tree(temp.path() / "Musik");
    const AllowedCpus one(1);
    EXPECT_EQ(FolderWalk::walkersForThisProcess(), 1u);
    const auto caller = std::this_thread::get_id();
    const std::size_t threadsBefore = threadsOfThisProcess();
    std::multiset<std::string> found;
    std::ostringstream problems;
    FolderWalk walk(
        [&](std::string_view lines) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
            addLines(lines, found);
        },
        problems);
    walk.walk(tree.root);
    EXPECT_EQ(found, tree.expected);
}

}  // namespace

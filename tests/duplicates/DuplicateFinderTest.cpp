// Hard links, links, pipes, mounts and permissions as POSIX has them.
#ifndef _WIN32

#include "duplicates/DuplicateFinder.h"

#include "duplicates/FileListing.h"
#include "support/IsolatedChild.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

// Groups as sets of files, each file named by its inode, so that the name a search picks for a
// hard-linked file does not matter.
using TGroupSet = std::set<std::set<ino_t>>;

// Creates missing parent folders and truncates, so a rewrite replaces the file's whole content.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes that differ from file to file with `seed`, so that unrelated files are not equal.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // Each byte is a slice from bit 16 upward of a linear congruential state that the seed starts.
    // The same seed and size therefore always give the same bytes.
    unsigned value = seed * 2654435761U + 1;
    for (auto& byte : bytes) {
        value = value * 1103515245U + 12345U;
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

std::string LastByteChanged(std::string bytes) {
    // Flipping the lowest bit of the last byte keeps the length, so only a read to the very end
    // can tell the files apart. The string must not be empty.
    bytes.back() = static_cast<char>(bytes.back() ^ 1);
    return bytes;
}

ino_t Inode(const fs::path& path) {
    struct stat status {};
    // lstat is used, so a symbolic link gives its own inode and not its target's.
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

// Turns names under root into the same inode sets that Found builds, so expected and found groups
// compare without regard to order or chosen names.
TGroupSet Named(const fs::path& root, const std::vector<std::vector<std::string>>& groups) {
    TGroupSet named;
    for (const auto& group : groups) {
        std::set<ino_t> files;
        for (const auto& name : group) {
            files.insert(Inode(root / name));
        }
        named.insert(files);
    }
    return named;
}

TGroupSet Found(const TDuplicateReport& report) {
    TGroupSet found;
    for (const auto& group : report.Groups) {
        std::set<ino_t> files;
        for (const auto& copy : group.Copies) {
            files.insert(Inode(copy.Path));
        }
        // The set collapses repeats, so a hard-linked file listed under two names in one group
        // shows up here as a size mismatch.
        EXPECT_EQ(files.size(), group.Copies.size()) << "a file named twice in one group";
        found.insert(files);
    }
    return found;
}

// What `jdupes -r` finds, or empty when it is not installed.
std::optional<TGroupSet> JdupesFinds(const fs::path& root) {
    // Returns nullopt when jdupes is absent, and the caller then skips the comparison.
    if (!fs::exists("/usr/bin/jdupes")) {
        return std::nullopt;
    }
    // Runs quietly and recursively; the root is wrapped in single quotes for the shell.
    const std::string command = "/usr/bin/jdupes -r -q '" + root.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    TGroupSet found;
    std::set<ino_t> group;
    std::array<char, 4096> line{};
    // A null pipe from a failed popen skips the loop and yields an empty set.
    while (pipe && std::fgets(line.data(), line.size(), pipe.get()) != nullptr) {
        std::string text(line.data());
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        // jdupes separates groups with blank lines, so a blank line closes the group being
        // collected.
        if (text.empty()) {
            if (!group.empty()) {
                found.insert(group);
            }
            group.clear();
        } else {
            group.insert(Inode(text));
        }
    }
    // Keeps a last group that has no blank line after it.
    if (!group.empty()) {
        found.insert(group);
    }
    return found;
}

TDuplicateReport Search(const fs::path& root, TDuplicateFinder& finder,
                        std::int64_t minLength = 1) {
    // Never set, so listing and search run to completion.
    const std::atomic<bool> stop{false};
    auto list = ListFiles(root, minLength, stop);
    // Every test root exists and is readable, so the listing must enter it.
    EXPECT_FALSE(list.RootNotEntered);
    return finder.Find(std::move(list.Files), stop);
}

// A tree with every kind of near miss: hard links, links, a pipe, empty files, files of one
// length that differ only in their last byte (short, long, and longer than a read chunk), two
// pairs of copies that part only there, more copies of one file than are compared at once, and a
// pair among more files of their length than that.
class DuplicateTree {
public:
    explicit DuplicateTree(const fs::path& root) : Root(root) {
        // At 3 MiB + 17 bytes this file is longer than a read chunk. big-near differs only in its
        // last byte, and big-link is a second name of a/big, counted as a hard link rather than as
        // a copy.
        const auto big = Pattern(3 * 1024 * 1024 + 17, 1);
        Write(root / "a/big", big);
        Write(root / "b/deep/big-copy", big);
        Write(root / "b/big-near", LastByteChanged(big));
        fs::create_hard_link(root / "a/big", root / "b/big-link");

        // The mid and mid-near files all share a length and match up to the last byte, so they
        // split into two pairs only there.
        const auto mid = Pattern(10000, 2);
        Write(root / "a/mid", mid);
        Write(root / "d/mid-copy", mid);
        Write(root / "c/mid-near", LastByteChanged(mid));
        Write(root / "d/mid-near-copy", LastByteChanged(mid));

        Write(root / "a/small", "hello\n");
        Write(root / "b/small-copy", "hello\n");
        Write(root / "c/small-near", "hellp\n");

        // alone has no copy, only a hard link, so it forms no group but adds to the hard-link
        // count.
        Write(root / "c/alone", Pattern(5000, 3));
        fs::create_hard_link(root / "c/alone", root / "c/alone-link");

        // Empty files, links to a file and to a folder, and a named pipe must all stay out of the
        // groups.
        Write(root / "e/empty1", "");
        Write(root / "e/empty2", "");
        fs::create_symlink("../a/big", root / "e/big-symlink");
        fs::create_symlink("../a", root / "e/folder-symlink");
        EXPECT_EQ(::mkfifo((root / "e/pipe").c_str(), 0644), 0);

        // Sixteen unrelated 4000-byte files hide the one pair, f/0 and f/copy.
        for (unsigned other = 0; other < 16; ++other) {
            Write(root / "f" / std::to_string(other), Pattern(4000, 10 + other));
        }
        Write(root / "f/copy", Pattern(4000, 10));

        const auto many = Pattern(70000, 4);
        // Twenty identical copies, more than are compared at once.
        for (int copy = 0; copy < 20; ++copy) {
            Write(root / "many" / std::to_string(copy), many);
        }
    }

    TGroupSet Expected() const {
        std::vector<std::string> many;
        for (int copy = 0; copy < 20; ++copy) {
            many.push_back("many/" + std::to_string(copy));
        }
        // The big group holds two inodes, because b/big-link shares the inode of a/big.
        return Named(Root, {{"a/big", "b/deep/big-copy"},
                            {"a/mid", "d/mid-copy"},
                            {"c/mid-near", "d/mid-near-copy"},
                            {"f/0", "f/copy"},
                            {"a/small", "b/small-copy"},
                            many});
    }

    fs::path Root;
};

TEST(DuplicateFinderTest, FindsWhatJdupesFindsAndNothingMore) {
    ScratchFolder scratch;
    const DuplicateTree tree(scratch.Path() / "tree");
    // One reader and four readers must give the same report.
    for (const std::size_t readers : {1, 4}) {
        SCOPED_TRACE("readers: " + std::to_string(readers));
        TDuplicateFinder finder(readers);
        const auto report = Search(tree.Root, finder);
        EXPECT_EQ(Found(report), tree.Expected());
        // The two are b/big-link and c/alone-link.
        EXPECT_EQ(report.HardLinks, 2);
        EXPECT_EQ(report.Changed, 0);
        EXPECT_EQ(report.Unreadable, 0);
        EXPECT_FALSE(report.Stopped);
        ASSERT_EQ(report.Groups.size(), 6U);
        // By wasted bytes: 3 MiB, then 19 x 70000, 10000 twice, 4000, then 6 bytes.
        EXPECT_EQ(report.Groups[0].Length, 3 * 1024 * 1024 + 17);
        // Wasted() counts the length once for each copy beyond the first. Two copies of big thus
        // waste 3 145 745 bytes, more than the 19 × 70000 = 1 330 000 of many.
        EXPECT_EQ(report.Groups[1].Wasted(), 19 * 70000);
        EXPECT_EQ(report.Groups[2].Wasted(), 10000);
        EXPECT_EQ(report.Groups[3].Wasted(), 10000);
        EXPECT_EQ(report.Groups[4].Wasted(), 4000);
        EXPECT_EQ(report.Groups[5].Wasted(), 6);
        const auto progress = finder.Progress();
        EXPECT_EQ(progress.FilesRead, progress.FilesToRead);
        EXPECT_EQ(progress.BytesRead, progress.BytesToRead);
        // a/big, b/deep/big-copy and b/big-near share a length, so all three are read, and each is
        // over 3 MiB.
        EXPECT_GT(progress.BytesRead, 3 * 3 * 1024 * 1024);
    }
    if (const auto jdupes = JdupesFinds(tree.Root)) {
        EXPECT_EQ(*jdupes, tree.Expected());
    }
}

TEST(DuplicateFinderTest, MinimumLengthLeavesShorterFilesOut) {
    ScratchFolder scratch;
    const DuplicateTree tree(scratch.Path() / "tree");
    TDuplicateFinder finder(2);
    // Only big and many reach 70000 bytes, so every shorter file is left out of the listing.
    const auto report = Search(tree.Root, finder, 70000);
    EXPECT_EQ(report.Groups.size(), 2U);
    for (const auto& group : report.Groups) {
        EXPECT_GE(group.Length, 70000);
    }
}

// Copies of a file longer than the first block, one of them changed just before the open given; it
// is left out and counted, and the others stay a group. A few copies of one length are opened
// once, for their comparison; among more than are compared at once, each copy is opened for its
// first block, then for its whole hash, then for the comparison.
TEST(DuplicateFinderTest, FilesChangedDuringTheSearchAreLeftOutAndCounted) {
    const auto content = Pattern(50000, 5);
    struct TCase {
        const char* Name;
        int Copies; // the target among them
        int Open;   // the target's open before which it changes, from 1
        std::function<void(const fs::path&)> Change;
    };
    const TCase cases[] = {
        {"grown before it is first read", 3, 1,
         [&](const fs::path& file) { Write(file, content + "x"); }},
        {"removed before it is first read", 3, 1, [](const fs::path& file) { fs::remove(file); }},
        {"replaced by another file", 3, 1,
         [&](const fs::path& file) {
             // Written under another name and renamed over the target, so the path gets a new
             // inode with the same content.
             Write(file.string() + ".new", content);
             fs::rename(file.string() + ".new", file);
         }},
        {"rewritten alike with a new time before its whole hash", 18, 2,
         [&](const fs::path& file) {
             // Same bytes as before, but the modification time moves five seconds on.
             const auto time = fs::last_write_time(file);
             Write(file, content);
             fs::last_write_time(file, time + std::chrono::seconds(5));
         }},
        {"replaced by a link before its whole hash", 18, 2,
         [](const fs::path& file) {
             fs::remove(file);
             // The target becomes a link to copy1, so its content is still reachable through the
             // path.
             fs::create_symlink("copy1", file);
         }},
        {"shrunk before its comparison", 18, 3,
         [&](const fs::path& file) { Write(file, content.substr(1)); }},
        {"given a new time before its comparison", 18, 3,
         [](const fs::path& file) {
             fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(5));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder scratch;
        const auto root = scratch.Path() / "tree";
        std::vector<std::string> others;
        for (int copy = 1; copy < c.Copies; ++copy) {
            others.push_back("copy" + std::to_string(copy));
            Write(root / others.back(), content);
        }
        const auto target = root / "target";
        Write(target, content);
        // Inodes before the change, which may give the target a new one.
        const auto expected = Named(root, {others});
        TDuplicateFinder finder(2);
        int opens = 0;
        // The hook runs with each path just before the finder opens it, and the change fires on
        // the target's c.Open-th open.
        finder.SetOpenHook([&](const fs::path& path) {
            if (path == target && ++opens == c.Open) {
                c.Change(path);
            }
        });
        // The target's change must not take the remaining copies out of their group.
        const auto report = Search(root, finder);
        EXPECT_EQ(Found(report), expected);
        // Exactly one file counts as changed and none as unreadable.
        EXPECT_EQ(report.Changed, 1);
        EXPECT_EQ(report.Unreadable, 0);
    }
}

TEST(DuplicateFinderTest, StopsWhenAsked) {
    ScratchFolder scratch;
    const DuplicateTree tree(scratch.Path() / "tree");
    std::atomic<bool> stop{false};
    auto list = ListFiles(tree.Root, 1, stop);
    TDuplicateFinder finder(2);
    // The first open sets the stop flag, so the search ends with no groups and reports itself
    // stopped.
    finder.SetOpenHook([&](const fs::path&) { stop.store(true); });
    const auto report = finder.Find(std::move(list.Files), stop);
    EXPECT_TRUE(report.Stopped);
    EXPECT_TRUE(report.Groups.empty());
}

// Root reads every file, so the search runs as "nobody" in a child, where a file without
// permissions cannot be opened.
TEST(DuplicateFinderTest, UnreadableFilesAreLeftOutAndCounted) {
    ScratchFolder scratch;
    const auto root = scratch.Path() / "tree";
    const auto content = Pattern(9000, 6);
    for (const char* name : {"a", "b", "locked", "small1", "small2", "small-locked"}) {
        // The small files hold four bytes and the others 9000, so each length has one locked file
        // among two readable ones.
        Write(root / name, std::string(name).starts_with("small") ? "tiny" : content);
    }
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path())) {
        // Hands every entry, and then the scratch folder itself, to user and group 65534. Results
        // are ignored, and lchown changes links themselves rather than their targets.
        [[maybe_unused]] const int ignored = ::lchown(entry.path().c_str(), 65534, 65534);
    }
    [[maybe_unused]] const int ignored = ::chown(scratch.Path().c_str(), 65534, 65534);
    // With no permission bits, the child cannot open these two files even though it owns them.
    fs::permissions(root / "locked", fs::perms::none);
    fs::permissions(root / "small-locked", fs::perms::none);

    TChildLimits limits;
    limits.AsNobody = true;
    std::string whyNot;
    const auto seen = RunIsolated(
        limits,
        [&] {
            // Runs in the child, and only the summary text comes back to the test.
            TDuplicateFinder finder(2);
            const auto report = Search(root, finder);
            std::string text = std::to_string(report.Unreadable) + " unreadable, " +
                               std::to_string(report.Changed) + " changed:";
            for (const auto& group : report.Groups) {
                text += " [";
                for (const auto& copy : group.Copies) {
                    text += " " + fs::path(copy.Path).filename().string();
                }
                text += " ]";
            }
            return text;
        },
        whyNot);
    // When no child could run, the test is skipped with whyNot as the reason.
    if (!seen) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    // Both locked files count as unreadable and drop out, leaving the two readable pairs.
    EXPECT_EQ(*seen, "2 unreadable, 0 changed: [ a b ] [ small1 small2 ]");
}

TEST(DuplicateFinderTest, CopiesBehindAMountPointAreNotFound) {
    ScratchFolder scratch;
    const auto content = Pattern(6000, 7);
    Write(scratch.Path() / "tree/a", content);
    Write(scratch.Path() / "tree/b", content);
    Write(scratch.Path() / "outside/c", content);
    fs::create_directories(scratch.Path() / "tree/mounted");

    TChildLimits limits;
    // With mounts of its own, the child can bind outside over tree/mounted without changing the
    // mounts the rest of the system sees.
    limits.OwnMounts = true;
    std::string whyNot;
    const auto seen = RunIsolated(
        limits,
        [&]() -> std::string {
            if (::mount((scratch.Path() / "outside").c_str(),
                        (scratch.Path() / "tree/mounted").c_str(), nullptr, MS_BIND,
                        nullptr) != 0) {
                return "bind failed";
            }
            TDuplicateFinder finder(2);
            const auto report = Search(scratch.Path() / "tree", finder);
            std::string text;
            for (const auto& group : report.Groups) {
                for (const auto& copy : group.Copies) {
                    // Paths are shown relative to the scratch folder, so the expected text does
                    // not depend on where the scratch folder lies.
                    text += " " + fs::path(copy.Path).lexically_relative(scratch.Path()).string();
                }
            }
            return text;
        },
        whyNot);
    if (!seen) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    // c is reachable only through the mount, so only a and b are found.
    EXPECT_EQ(*seen, " tree/a tree/b");
}

} // namespace
} // namespace korvane::testing

#endif

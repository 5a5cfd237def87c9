#pragma once

#include "platform/PathForms.h"
#include "scan/Scanner.h"
#include "support/IsolatedChild.h"
#include "support/ScratchHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::testing {

using TTableMap = std::map<TNativeString, std::int64_t>;

inline TTableMap ToMap(const TFolderSizeTable& table) {
    TTableMap map;
    table.ForEach([&](const TNativeString& key, std::int64_t bytes) { map[key] = bytes; });
    return map;
}

// Runs a whole scan and returns the finished table.
inline TTableMap ScanToMap(const std::filesystem::path& root, std::int64_t limit,
                           platform::TSizeMeasure measure = platform::TSizeMeasure::Length) {
    TScanner scanner;
    scanner.Scan(root, limit, measure);
    scanner.Wait();
    EXPECT_TRUE(scanner.ScanDone());
    EXPECT_EQ(scanner.FileSizeLimit(), limit);
    return ToMap(scanner.FolderList());
}

// The table a scan of root should give: the given totals below root (relative paths, "" for
// root itself), and root's total for every folder above it up to "/".
inline TTableMap ExpectedTable(const std::filesystem::path& root,
                               const std::map<std::string, std::int64_t>& below) {
    TTableMap expected;
    const auto rootKey = platform::path_forms::NativeFolderKey(root);
    for (const auto& [relative, bytes] : below) {
        expected[relative.empty() ? rootKey : rootKey + "/" + relative] = bytes;
    }
    const auto total = below.count("") != 0 ? below.at("") : 0;
    for (auto key = platform::path_forms::NativeParentKey(rootKey); !key.empty();
         key = platform::path_forms::NativeParentKey(key)) {
        expected[key] = total;
    }
    return expected;
}

inline void WriteFileAt(int folderFd, const char* name, off_t size) {
    const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0) {
        throw std::runtime_error("cannot write a test file");
    }
    ::close(fd);
}

// A chain of nested folders deeper and longer than any path the system can name, built and torn
// down through descriptors. Before the scratch folder is removed the chain is cut into pieces
// short enough for an ordinary recursive removal.
class TDeepChain {
public:
    // Creates base/name/name/... depth levels deep; visit(levelFd, level) runs for each level.
    template <typename TVisit>
    TDeepChain(const std::filesystem::path& base, const char* name, int depth, TVisit&& visit)
        : FBase(base), FName(name), FDepth(depth) {
        int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 1; level <= depth && fd >= 0; ++level) {
            const int next = ::mkdirat(fd, name, 0755) == 0
                                 ? ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                 : -1;
            ::close(fd);
            fd = next;
            if (fd >= 0) {
                visit(fd, level);
            }
        }
        if (fd < 0) {
            throw std::runtime_error("cannot build the folder chain");
        }
        ::close(fd);
    }
    ~TDeepChain() {
        constexpr int kPieceDepth = 500;
        const int baseFd = ::open(FBase.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int fd = ::dup(baseFd);
        int sinceCut = 0;
        for (int level = 1; level <= FDepth && fd >= 0; ++level) {
            int next = -1;
            if (sinceCut == kPieceDepth) {
                const auto piece = "piece-" + std::to_string(level);
                ::renameat(fd, FName, baseFd, piece.c_str());
                next = ::openat(baseFd, piece.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                sinceCut = 1;
            } else {
                next = ::openat(fd, FName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ++sinceCut;
            }
            ::close(fd);
            fd = next;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        ::close(baseFd);
    }
    TDeepChain(const TDeepChain&) = delete;
    TDeepChain& operator=(const TDeepChain&) = delete;

private:
    std::filesystem::path FBase;
    const char* FName;
    int FDepth;
};

// Mounts a tmpfs on a folder where the system allows it (root in a sandbox usually may), so
// trees of tens of thousands of folders come and go in memory; elsewhere the folder stays as it
// is, which fails the test when every test must run in full. Mounts only in the test program's
// own mount namespace, and unmounts before the scratch folder goes.
class TMemoryFolder {
public:
    explicit TMemoryFolder(const std::filesystem::path& folder)
        : FFolder(folder), FMounted(OwnMountNamespace() && ::mount("korvane-test", folder.c_str(),
                                                                   "tmpfs", 0, "size=256m") == 0) {
        if (!FMounted && RequireAll()) {
            ADD_FAILURE() << "KORVANE_REQUIRE_ALL=1 asks that every test run in full, but no "
                             "memory file system could be mounted on "
                          << folder;
        }
    }
    ~TMemoryFolder() {
        if (FMounted) {
            ::umount2(FFolder.c_str(), MNT_DETACH);
        }
    }
    TMemoryFolder(const TMemoryFolder&) = delete;
    TMemoryFolder& operator=(const TMemoryFolder&) = delete;

private:
    std::filesystem::path FFolder;
    bool FMounted;
};

} // namespace korvane::testing

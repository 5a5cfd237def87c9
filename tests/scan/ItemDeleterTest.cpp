/*
 * Tests TItemDeleter on real files in a scratch folder: how its counters add up per file and per
 * item, that a failing file does not stop the run, that an item whose identity no longer matches
 * is left alone, and what the day log names. Each test builds fresh files, hands the deleter a
 * list of collected items, and then checks the counters the deleter returns against what is left
 * on disk. TUndeletable is a scope guard: it blocks deletion of one file while it lives and undoes
 * that on destruction, so the scratch folder can still be removed.
 */
#if !defined(_WIN32)

#include "scan/ItemDeleter.h"

#include "common/AppLog.h"
#include "common/TextDecoding.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "support/ScratchHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;

// Makes one file impossible to delete for the test's user, and deletable again when it goes: the
// immutable flag for root (which ignores permissions), a read-only folder for anyone else.
class TUndeletable {
public:
    // Root ignores permission bits, so it needs the immutable flag. Anyone else loses write
    // permission on the parent folder, which blocks unlinking every entry in that folder, not just
    // this file; this is why the test puts the file alone in its own folder.
    explicit TUndeletable(const fs::path& file) : FFile(file) {
        if (::geteuid() == 0) {
            FImmutable = SetImmutable(true);
        } else {
            fs::permissions(file.parent_path(), fs::perms::owner_write, fs::perm_options::remove);
        }
    }
    // Undoes whichever block the constructor applied so that ScratchFolder can delete the file
    // afterwards.
    ~TUndeletable() {
        if (::geteuid() == 0) {
            SetImmutable(false);
        } else {
            fs::permissions(FFile.parent_path(), fs::perms::owner_write, fs::perm_options::add);
        }
    }
    TUndeletable(const TUndeletable&) = delete;
    TUndeletable& operator=(const TUndeletable&) = delete;

    // Only root can fail here, when the file system refuses the immutable flag.
    bool Works() const { return ::geteuid() != 0 || FImmutable; }

private:
    // Reads the current flags first so that only the immutable bit changes. Returns false if the
    // open or either ioctl fails, and the descriptor is closed on every path after a successful
    // open.
    bool SetImmutable(bool on) {
        const int fd = ::open(FFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    fs::path FFile;
    bool FImmutable = false;
};

// Size 0 and no identity, so the deleter has nothing to compare before it deletes.
TCollectedItem Item(const fs::path& path, bool isFolder = false) {
    return {path.native(), 0, isFolder, std::nullopt};
}

// The counters read as total, succeeded, failed. A folder counts each file under it: "dir" holds
// a, sub/inner and sub/b, so it gives 3. A file that is already gone when its turn comes adds
// nothing, so both dir cases give 3, not 4.
TEST(ItemDeleterTest, CountsEveryFileTriedOnceInBinOrder) {
    struct TCase {
        const char* Name;
        std::vector<const char*> Items;
        TDeleteCounters Expected;
    };
    const TCase cases[] = {
        {"three files", {"f1", "f2", "f3"}, {3, 3, 0}},
        {"folder then a file inside it", {"dir", "dir/sub/inner"}, {3, 3, 0}},
        {"file inside first, then its folder", {"dir/sub/inner", "dir"}, {3, 3, 0}},
        {"missing paths count nothing", {"gone", "dir/gone", "f1"}, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder scratch;
        // Every case gets a new scratch folder holding these same six files.
        for (const auto* file : {"f1", "f2", "f3", "dir/a", "dir/sub/inner", "dir/sub/b"}) {
            scratch.MakeFile(file, 1);
        }
        std::vector<TCollectedItem> items;
        for (const auto* item : c.Items) {
            items.push_back(Item(scratch.Path() / item));
        }
        EXPECT_EQ(TItemDeleter(items).Run(), c.Expected);
    }
}

TEST(ItemDeleterTest, UndeletableFilesCountAsErrorsAndTheRunGoesOn) {
    ScratchFolder scratch;
    const auto kept = scratch.MakeFile("ro/kept", 1);
    const auto a = scratch.MakeFile("a", 1);
    const auto b = scratch.MakeFile("b", 1);
    // Declared after the files, so it is destroyed before the scratch folder and restores
    // deletability before cleanup.
    TUndeletable guard(kept);
    if (!guard.Works()) {
        KORVANE_SKIP_MISSING() << "the file system cannot make a file undeletable";
    }

    TItemDeleter deleter({Item(a), Item(kept), Item(b)});
    deleter.Start();
    std::optional<TDeleteCounters> finished;
    // Finished stays empty until the run ends. Meanwhile, each Progress snapshot must never show
    // more finished files than the total.
    while (!(finished = deleter.Finished())) {
        const auto progress = deleter.Progress();
        ASSERT_LE(progress.Success + progress.Errors, progress.Total);
        std::this_thread::yield();
    }
    const auto counters = *finished;

    // The run does not stop at the undeletable file: b after it still goes, giving 3 tried, 2
    // deleted, 1 error.
    EXPECT_EQ(counters, (TDeleteCounters{3, 2, 1}));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(a) || fs::exists(b));
}

TEST(ItemDeleterTest, AnItemChangedSinceItWasCollectedIsLeftAndCountsAsOneError) {
    ScratchFolder scratch;
    const auto folder = scratch.MakeFile("dir/a", 1).parent_path();
    auto item = Item(folder, true);
    // The identity is taken before the swap. After the rename, a different folder has the same
    // path.
    item.Identity = platform::ReadItemIdentity(folder);
    fs::rename(folder, scratch.Path() / "elsewhere");
    scratch.MakeFile("dir/b", 1);

    TItemDeleter deleter({item});
    std::vector<std::string> reasons;
    deleter.SetFailureHandler(
        [&](const fs::path&, const std::string& reason) { reasons.push_back(reason); });
    // The refused folder counts as a single error, not as one per file inside it, and the handler
    // gets one reason.
    EXPECT_EQ(deleter.Run(), (TDeleteCounters{1, 0, 1}));
    EXPECT_EQ(reasons, std::vector<std::string>{"It has changed since it was listed"});
    EXPECT_TRUE(fs::exists(folder / "b"));
    // The renamed original is untouched as well.
    EXPECT_TRUE(fs::exists(scratch.Path() / "elsewhere/a"));
}

// The log names each item that went once, whatever it held, and each failure; moved to the
// trash, an item counts as one and keeps its files.
TEST(ItemDeleterTest, EachItemThatWentIsNamedOnceInTheDayLog) {
    struct TCase {
        TDeleteMode Mode;
        TDeleteCounters Counters;
        std::string Went;
        std::string Failed;
    };
    // Permanently counts files: a and sub/b in folder, plus file and changed, gives 4. Trash
    // counts items: 3.
    const TCase cases[] = {
        {TDeleteMode::Permanently, {4, 3, 1}, "Deleted: ", "Not deleted: "},
        {TDeleteMode::ToTrash, {3, 2, 1}, "Moved to trash: ", "Not moved to trash: "},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        // The freedesktop trash lives under XDG_DATA_HOME, so this keeps trashed items inside the
        // scratch folder.
        const korvane::testing::TEnvOverride data("XDG_DATA_HOME", scratch.Path() / "data");
        AppLog().Initialize("Korvane", "kvx", scratch.MakeFolder("logs"), 0, TLogLevel::All);
        const auto folder = scratch.MakeFile("folder/a", 1).parent_path();
        scratch.MakeFile("folder/sub/b", 1);
        const auto file = scratch.MakeFile("file", 1);
        const auto changed = scratch.MakeFile("changed", 1);
        auto refused = Item(changed);
        // A made-up identity that cannot match the file, so the deleter refuses it.
        refused.Identity = platform::TItemIdentity{1, 1};

        TItemDeleter deleter({Item(folder, true), Item(file), refused},
                             TItemDeleter::TMissingItems::Skipped, c.Mode);
        const auto counters = deleter.Run();
        // Commit before reading the log, then turn logging off so nothing more is written into the
        // folder this case deletes.
        AppLog().Commit();
        const auto log = DecodeTextBytes(korvane::testing::ReadText(AppLog().LogFileName()));
        AppLog().Initialize("Korvane", "kvx", scratch.Path() / "logs", 0, TLogLevel::None);

        EXPECT_EQ(counters, c.Counters);
        EXPECT_FALSE(fs::exists(folder) || fs::exists(file));
        EXPECT_TRUE(fs::exists(changed));
        std::vector<std::string> lines;
        for (const auto& line : {c.Went + folder.string(), c.Went + file.string(),
                                 c.Failed + changed.string(), (folder / "sub").string()}) {
            std::size_t count = 0;
            // Restarting at at + 1 counts every occurrence, so a name logged twice shows up as 2.
            for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
                ++count;
            }
            // Labels each count by its last path component. "sub 0" shows that files inside a
            // folder are never named on their own.
            lines.push_back(line.substr(line.rfind('/') + 1) + " " + std::to_string(count));
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"folder 1", "file 1", "changed 1", "sub 0"}))
            << log;
    }
}

} // namespace
} // namespace korvane

#endif

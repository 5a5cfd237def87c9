#include "platform/FolderWalker.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

// Records the walk as text and lets a test act when a folder is entered.
class TRecordingSink final : public IFolderWalkSink {
public:
    std::function<void(TNativeStringView)> OnEntered;
    std::vector<std::string> Events;

    void FilesListed(std::int64_t countedBytes, std::int64_t filesSeen) override {
        Events.push_back("files " + std::to_string(countedBytes) + "/" + std::to_string(filesSeen));
    }
    void FolderEntered(TNativeStringView name) override {
        Events.push_back("enter " + std::string(name));
        if (OnEntered) {
            OnEntered(name);
        }
    }
    void FolderLeft() override { Events.push_back("leave"); }
};

TEST(FolderWalkerTest, StopTakesEffectBeforeTheNextListing) {
    testing::ScratchFolder scratch;
    scratch.MakeFile("one/f", 1);
    scratch.MakeFile("two/f", 1);
    std::atomic<bool> stop{false};
    TRecordingSink sink;
    sink.OnEntered = [&](TNativeStringView) { stop.store(true); };
    EXPECT_EQ(WalkFolderTree(scratch.Path(), 0, stop, sink), TWalkResult::Stopped);
    ASSERT_EQ(sink.Events.size(), 2U);
    EXPECT_EQ(sink.Events[0], "files 0/0");
    EXPECT_TRUE(sink.Events[1].starts_with("enter "));
}

TEST(FolderWalkerTest, FolderThatVanishesOrTurnsIntoALinkAfterListingIsNotEntered) {
    struct TCase {
        const char* Name;
        bool ReplaceWithLink;
    };
    for (const TCase c : {TCase{"removed", false}, TCase{"replaced by a link", true}}) {
        SCOPED_TRACE(c.Name);
        testing::ScratchFolder scratch;
        const auto root = scratch.MakeFolder("root");
        scratch.MakeFile("root/p/f", 3);
        scratch.MakeFile("root/q/f", 4);
        std::atomic<bool> stop{false};
        TRecordingSink sink;
        // Whichever of p and q comes first takes the other away before the walk reaches it.
        sink.OnEntered = [&](TNativeStringView name) {
            const auto other = root / (name == "p" ? "q" : "p");
            const auto moved = scratch.Path() / "moved";
            if (!fs::exists(moved)) {
                fs::rename(other, moved);
                if (c.ReplaceWithLink) {
                    fs::create_directory_symlink(moved, other);
                }
            }
        };
        EXPECT_EQ(WalkFolderTree(root, 0, stop, sink), TWalkResult::Finished);
        const std::string first = sink.Events[1];
        const std::string files = first == "enter p" ? "files 3/1" : "files 4/1";
        EXPECT_EQ(sink.Events, (std::vector<std::string>{"files 0/0", first, files, "leave"}));
    }
}

TEST(FolderWalkerTest, RootMustBeARealFolder) {
    testing::ScratchFolder scratch;
    scratch.MakeFile("file", 1);
    fs::create_directory_symlink(scratch.Path(), scratch.Path() / "link");
    std::atomic<bool> stop{false};
    for (const char* name : {"missing", "file", "link"}) {
        TRecordingSink sink;
        EXPECT_EQ(WalkFolderTree(scratch.Path() / name, 0, stop, sink), TWalkResult::RootNotEntered)
            << name;
        EXPECT_TRUE(sink.Events.empty());
    }
}

} // namespace
} // namespace korvane::platform

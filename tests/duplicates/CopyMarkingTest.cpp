#include "duplicates/CopyMarking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace korvane {
namespace {

TNativeString Native(const std::string& path) {
    return std::filesystem::path(path).make_preferred().native();
}

TDuplicateCopy Copy(const std::string& path, std::int64_t modified) {
    TDuplicateCopy copy;
    copy.Path = Native(path);
    copy.State.Modified = modified;
    return copy;
}

// One group of three copies: /a/x (time 20), /b/x (time 10), /bb/x (time 30); and one of two with
// equal times, where the first by path is kept.
std::vector<TDuplicateGroup> Groups() {
    TDuplicateGroup first;
    first.Length = 100;
    first.Copies = {Copy("/a/x", 20), Copy("/b/x", 10), Copy("/bb/x", 30)};
    TDuplicateGroup second;
    second.Length = 5;
    second.Copies = {Copy("/a/y", 7), Copy("/c/y", 7)};
    return {first, second};
}

TEST(CopyMarkingTest, KeepsOneCopyByTheRuleAndMarksTheRest) {
    struct TCase {
        const char* Name;
        TKeepRule Rule;
        std::string Folder;
        TCopyMarks Marks;
    };
    const TCase cases[] = {
        {"oldest", TKeepRule::Oldest, "", {{true, false, true}, {false, true}}},
        {"newest", TKeepRule::Newest, "", {{true, true, false}, {false, true}}},
        // "/b" is not "/bb"; the second group has no copy there, so none of it goes.
        {"in /b", TKeepRule::InFolder, "/b", {{true, false, true}, {false, false}}},
        {"in /b/", TKeepRule::InFolder, "/b/", {{true, false, true}, {false, false}}},
        {"in /", TKeepRule::InFolder, "/", {{false, true, true}, {false, true}}},
        {"in /c", TKeepRule::InFolder, "/c", {{false, false, false}, {true, false}}},
    };
    const auto groups = Groups();
    for (const auto& c : cases) {
        const auto marks = MarkCopies(groups, c.Rule, Native(c.Folder));
        EXPECT_EQ(marks, c.Marks) << c.Name;
        EXPECT_TRUE(KeepsACopyOfEach(groups, marks)) << c.Name;
    }
}

TEST(CopyMarkingTest, MarksThatTakeEveryCopyOfAGroupAreRefused) {
    const auto groups = Groups();
    EXPECT_FALSE(KeepsACopyOfEach(groups, {{true, true, true}, {false, true}}));
    EXPECT_FALSE(KeepsACopyOfEach(groups, {{false, true, true}, {true, true}}));
    EXPECT_FALSE(KeepsACopyOfEach(groups, {{false, true, true}}));
    EXPECT_TRUE(KeepsACopyOfEach(groups, {{false, false, false}, {false, false}}));
}

} // namespace
} // namespace korvane

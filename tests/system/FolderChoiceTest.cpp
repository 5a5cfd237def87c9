// Links are made with POSIX calls here; the Windows folder reader's refusals have their own tests.
#ifndef _WIN32

#include "system/FolderChoice.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A path with no link on the way gives nullopt, even when it does not exist. Otherwise the answer
// is the first link met going down the path: a link followed by a trailing slash or by a missing
// name, or a link to another link, is still named as that first link.
TEST(FolderChoiceTest, ALinkAnywhereOnTheWayIsNamedAndNothingElse) {
    testing::ScratchFolder scratch;
    // The path is made canonical so that base holds no links itself; otherwise every case would
    // name a link above the scratch folder.
    const auto base = fs::canonical(scratch.Path());
    scratch.MakeFolder("real/sub");
    fs::create_directory_symlink(base / "real", base / "link");
    fs::create_directory_symlink(base / "link", base / "chain");
    // real/back points back at base, so real/back/link/sub passes through two links. The expected
    // answer is real/back, the first link met, not link.
    fs::create_directory_symlink(base, base / "real/back");
    const struct {
        fs::path Folder;
        std::optional<fs::path> Link;
    } cases[] = {
        {base / "real", std::nullopt},          {base / "real/sub", std::nullopt},
        {base / "real/sub/", std::nullopt},     {base / "missing", std::nullopt},
        {base / "link", base / "link"},         {base / "link/", base / "link"},
        {base / "chain", base / "chain"},       {base / "link/sub", base / "link"},
        {base / "link/missing", base / "link"}, {base / "real/back/link/sub", base / "real/back"},
    };
    for (const auto& c : cases) {
        // The folder is streamed so that a failing case names its path.
        EXPECT_EQ(LinkOnTheWay(c.Folder), c.Link) << c.Folder;
    }
}

} // namespace
} // namespace korvane

#endif

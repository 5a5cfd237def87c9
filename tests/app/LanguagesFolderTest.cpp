#include "app/LanguagesFolder.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A program in <scratch>/prefix/bin, its translations beside it, in the installed data folder,
// in both or in neither.
TEST(LanguagesFolderTest, BesideTheProgramFirstThenTheInstalledDataFolder) {
    struct TCase {
        std::vector<std::string> Folders;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {{"prefix/bin/Languages"}, "prefix/bin/Languages"},
        {{"prefix/share/korvane/languages"}, "prefix/share/korvane/languages"},
        {{"prefix/bin/Languages", "prefix/share/korvane/languages"}, "prefix/bin/Languages"},
        {{}, "prefix/bin/Languages"},
        // A file of that name is no folder of translations.
        {{"prefix/share/korvane/languages", "prefix/bin/Languages*"},
         "prefix/share/korvane/languages"},
    };
    for (const auto& test : cases) {
        testing::ScratchFolder scratch;
        scratch.MakeFolder("prefix/bin");
        for (auto folder : test.Folders) {
            if (folder.ends_with('*')) {
                folder.pop_back();
                scratch.MakeFile(folder);
            } else {
                scratch.MakeFolder(folder);
            }
        }
        EXPECT_EQ(FindLanguagesFolder(scratch.Path() / "prefix" / "bin" / ""),
                  scratch.Path() / test.Expected)
            << test.Expected;
    }
}

TEST(LanguagesFolderTest, AnUnknownProgramFolderLooksOnlyBesideIt) {
    EXPECT_EQ(FindLanguagesFolder({}), fs::path("Languages"));
}

} // namespace
} // namespace korvane

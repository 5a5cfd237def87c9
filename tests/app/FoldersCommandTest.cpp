/*
 * Checks the folders command, which lists the standard user folders and moves one of them, against
 * a scratch home. THome builds that home and a config folder whose user-dirs.dirs places Music
 * elsewhere. Run executes the command in an isolated child after pointing HOME, XDG_CONFIG_HOME
 * and XDG_STATE_HOME into the scratch folder, so the test process's own environment is not
 * changed. Run packs the exit code, stdout and stderr into one string, so each case is compared as
 * a whole. The file builds only off Windows.
 */
#if !defined(_WIN32)

#include "app/cli/FoldersCommand.h"

#include "support/CommandRun.h"
#include "support/IsolatedChild.h"
#include "support/ScratchFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace korvane::cli {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;
using korvane::testing::SnapshotTree;

// A scratch home with Pictures (one picture) and Documents, and a user-dirs.dirs that moved Music.
struct THome {
    // Scratch must be declared before Home, because members are initialised in declaration order
    // and Home is built from Scratch.Path().
    ScratchFolder Scratch;
    fs::path Home = Scratch.Path() / "home";

    THome() {
        fs::create_directories(Home / "Pictures");
        fs::create_directories(Home / "Documents");
        std::ofstream(Home / "Pictures" / "a.jpg") << "picture";
        fs::create_directories(Scratch.Path() / "config");
        // Only Music is set here; every other folder falls back to its place under the home.
        std::ofstream(Scratch.Path() / "config" / "user-dirs.dirs")
            << "XDG_MUSIC_DIR=\"/srv/music\"\n";
    }

    // The command's code, output and errors, "\n" between them, run with this home.
    std::string Run(const std::vector<std::string>& args) const {
        korvane::testing::TChildLimits limits;
        std::string whyNot;
        // The environment is changed only inside the child.
        const auto seen = korvane::testing::RunIsolated(
            limits,
            [&] {
                ::setenv("HOME", Home.c_str(), 1);
                ::setenv("XDG_CONFIG_HOME", (Scratch.Path() / "config").c_str(), 1);
                ::setenv("XDG_STATE_HOME", (Scratch.Path() / "state").c_str(), 1);
                const std::vector<std::string_view> views(args.begin(), args.end());
                const auto run =
                    korvane::testing::RunCapturing([&](std::FILE* out, std::FILE* err) {
                        return RunFoldersCommand(views, out, err);
                    });
                // The result takes the form code, "\n", stdout, "\n", stderr, so an empty stdout
                // shows as an empty line.
                return std::to_string(run.Code) + "\n" + run.Out + "\n" + run.Err;
            },
            whyNot);
        // When the child cannot run, the "no child:" text carries the reason into the failed
        // comparison.
        return seen ? *seen : "no child: " + whyNot;
    }
};

TEST(FoldersCommandTest, ListsTheStandardFoldersWithTheirPlaces) {
    const THome home;
    const auto h = home.Home.string();
    // Folders that do not exist, such as Desktop, are still listed at their default place, and
    // Music comes from user-dirs.dirs. The final "\n\n" ends stdout and leaves stderr empty.
    EXPECT_EQ(home.Run({}), "0\n"
                            "Desktop  " +
                                h +
                                "/Desktop\n"
                                "Documents  " +
                                h +
                                "/Documents\n"
                                "Downloads  " +
                                h +
                                "/Downloads\n"
                                "Music  /srv/music\n"
                                "Pictures  " +
                                h +
                                "/Pictures\n"
                                "Public  " +
                                h +
                                "/Public\n"
                                "Templates  " +
                                h +
                                "/Templates\n"
                                "Videos  " +
                                h + "/Videos\n\n");
    const auto json = home.Run({"--json"});
    // Each JSON entry gives the folder's name, an upper-case id and its path.
    EXPECT_TRUE(json.starts_with("0\n[\n{\"name\":\"Desktop\",\"id\":\"DESKTOP\",\"path\":\"" + h +
                                 "/Desktop\"},\n"))
        << json;
    EXPECT_NE(json.find("\n{\"name\":\"Music\",\"id\":\"MUSIC\",\"path\":\"/srv/music\"},\n"),
              std::string::npos)
        << json;
}

// 0 only when the move is done, 1 for a refusal (named with its reason, nothing touched), 2 for
// a bad command line.
TEST(FoldersCommandTest, MoveSaysWhatMovedOrWhyNotAndExitsAsDeleteDoes) {
    struct TCase {
        std::vector<std::string> Args; // "@" stands for the scratch folder
        std::string Expected;
    };
    // The cases are: a move of the one picture; the name in capitals still accepted but refused
    // because the target is Documents; a line break in the new path; an unknown name; and three
    // bad command lines.
    const std::vector<TCase> cases{
        {{"move", "pictures", "@/Photos", "--with-contents"},
         "0\nPictures: @/home/Pictures -> @/Photos\n  Moved 1 entry from @/home/Pictures to "
         "@/Photos.\n\n"},
        {{"move", "--with-contents", "PICTURES", "@/home/Documents"},
         "1\n\nkorvane: not moved: Pictures\n  The new location is the standard folder "
         "Documents.\n"},
        {{"move", "Pictures", "@/home/Pictures/new\nline"},
         "1\n\nkorvane: not moved: Pictures\n  The new location's name holds a line break or "
         "another control character, which user-dirs.dirs cannot keep.\n"},
        {{"move", "Pics", "@/Photos"},
         "2\n\nkorvane: no standard folder 'Pics'; `korvane folders` lists them\n"},
        {{"move", "Pictures"}, "2\n\nusage: korvane folders move NAME NEWPATH [--with-contents]\n"},
        {{"move", "Pictures", "@/a", "@/b"},
         "2\n\nusage: korvane folders move NAME NEWPATH [--with-contents]\n"},
        {{"--json", "move"}, "2\n\nusage: korvane folders [--json]\n"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh home, so a completed move cannot change later cases.
        const THome home;
        const auto scratch = home.Scratch.Path().string();
        // Each '@' becomes the scratch path, in the arguments and in the expected text alike.
        const auto expand = [&scratch](std::string text) {
            for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
                text.replace(at, 1, scratch);
            }
            return text;
        };
        std::vector<std::string> args;
        for (const auto& arg : c.Args) {
            args.push_back(expand(arg));
        }
        // The last argument tells in any failure message which case failed.
        SCOPED_TRACE(args.back());
        const auto before = SnapshotTree(home.Scratch.Path());
        const auto seen = home.Run(args);
        EXPECT_EQ(seen, expand(c.Expected));
        // A refusal or a usage error must leave the scratch tree exactly as it was before.
        if (!seen.starts_with("0\n")) {
            EXPECT_EQ(SnapshotTree(home.Scratch.Path()), before);
        }
    }
}

} // namespace
} // namespace korvane::cli

#endif

/*
 * Runs the duplicates command in-process on a small tree of files with known contents and checks
 * its text report, its JSON report and its refusals word for word. Write creates any missing
 * parent folders before writing the bytes, so a tree is built from file paths alone. Expected
 * paths are written with the platform's own separator and, for JSON, with each backslash doubled.
 */
#include "app/cli/DuplicatesCommand.h"

#include "support/CommandRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvane::cli {
namespace {

namespace fs = std::filesystem;
using korvane::testing::RunCapturing;
using korvane::testing::ScratchFolder;

testing::TCommandRun RunDuplicates(std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> list(args);
    return RunCapturing(
        [&](std::FILE* out, std::FILE* err) { return RunDuplicatesCommand(list, out, err); });
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DuplicatesCommandTest, PrintsGroupsByWastedBytesAsTextOrJson) {
    ScratchFolder scratch;
    const auto root = scratch.Path() / "tree";
    // There are two equal 3000-byte files and three equal 2-byte files. z/other has the same size
    // as "two" but different bytes, so size alone never makes a group.
    Write(root / "x/one", std::string(3000, 'a'));
    Write(root / "y/one", std::string(3000, 'a'));
    Write(root / "x/two", "bb");
    Write(root / "y/two", "bb");
    Write(root / "z/two", "bb");
    Write(root / "z/other", "bc");
    const auto rootText = root.string();

    const auto text = RunDuplicates({rootText});
    EXPECT_EQ(text.Code, 0) << text.Err;
    // Paths as the system writes them: with backslashes on Windows, escaped in JSON.
    const auto at = [&root](const char* name) { return (root / name).make_preferred().string(); };
    const auto json = [](std::string path) {
        // A backslash is inserted before each one, and the search steps past both; for example,
        // a\b becomes a\\b.
        for (std::size_t i = 0; (i = path.find('\\', i)) != std::string::npos; i += 2) {
            path.insert(i, 1, '\\');
        }
        return path;
    };
    // The waste of a group is size × (copies − 1): 3000 × 1 = 3000 and 2 × 2 = 4 ("4 B"). Groups
    // are listed with the larger waste first, and all six files were compared.
    EXPECT_EQ(text.Out, "2 groups of equal files, 2 KB in extra copies (6 files compared)\n"
                        "\n2 KB in 2 copies of 2 KB:\n  " +
                            at("x/one") + "\n  " + at("y/one") +
                            "\n"
                            "\n4 B in 3 copies of 2 B:\n  " +
                            at("x/two") + "\n  " + at("y/two") + "\n  " + at("z/two") + "\n");

    // --min-size 100 leaves only the two 3000-byte files as candidates, so only one group remains.
    const auto asJson = RunDuplicates({"--json", "--min-size", "100", rootText});
    EXPECT_EQ(asJson.Code, 0) << asJson.Err;
    EXPECT_EQ(asJson.Out, "{\"root\": \"" + json(rootText) +
                              "\", \"minSize\": 100, \"candidates\": 2, \"hardLinks\": 0, "
                              "\"changed\": 0, \"unreadable\": 0, \"groups\": [\n"
                              "  {\"size\": 3000, \"wasted\": 3000, \"copies\": [\"" +
                              json(at("x/one")) + "\", \"" + json(at("y/one")) + "\"]}]}\n");
}

TEST(DuplicatesCommandTest, RefusesBadCommandLinesAndPaths) {
    ScratchFolder scratch;
    const auto file = scratch.MakeFile("file", 10).string();
    const auto missing = (scratch.Path() / "missing").string();
    const auto folder = scratch.Path().string();
    struct TCase {
        std::vector<std::string_view> Args;
        const char* Err;
    };
    // A missing path, a negative size, a size with a suffix, two folders, a file, and a missing
    // folder are all refused with code 2 and nothing on stdout.
    const TCase cases[] = {
        {{}, "usage: korvane duplicates"},
        {{"--min-size", "-1", folder}, "usage: korvane duplicates"},
        {{"--min-size", "1k", folder}, "usage: korvane duplicates"},
        {{folder, folder}, "usage: korvane duplicates"},
        {{file}, "is not a folder"},
        {{missing}, "does not exist"},
    };
    for (const auto& c : cases) {
        const auto run = RunCapturing(
            [&](std::FILE* out, std::FILE* err) { return RunDuplicatesCommand(c.Args, out, err); });
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
}

} // namespace
} // namespace korvane::cli

/*
 * Tests TNewFile, which writes bytes under a temporary name and only then moves the finished file
 * to its final name. CreateReplacing takes the temporary name it is given and clears whatever lies
 * there, while CreateBeside picks a name in the target's own folder. The tests call create, then
 * Write, optionally ReadBack, and last MoveTo, with each step reporting through a std::error_code.
 * Afterwards they check what is left on disk inside a ScratchFolder.
 */
#if !defined(_WIN32)

#include "platform/NewFile.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;

using korvane::testing::ReadText;

// Whatever lies under the name goes, and nothing is written through it: the file that moves in
// place holds what was written, and what a link led to is as it was.
TEST(NewFileTest, WhatLayUnderTheNameIsReplacedNeverWrittenThrough) {
    // Lay puts something under the temporary name before the file is created, and gets a separate
    // folder where a link may point.
    struct TCase {
        const char* Name;
        std::function<void(const fs::path& name, const fs::path& elsewhere)> Lay;
    };
    const TCase cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"a file", [](const fs::path& name, const fs::path&) { std::ofstream(name) << "old"; }},
        {"a link to a file",
         [](const fs::path& name, const fs::path& elsewhere) {
             // The content of elsewhere/file is recorded before the file is created, so any write
             // through the link shows up as a changed value at the end.
             std::ofstream(elsewhere / "file") << "elsewhere";
             fs::create_symlink(elsewhere / "file", name);
         }},
        {"a link to a missing file",
         [](const fs::path& name, const fs::path& elsewhere) {
             // A dangling link: writing through it would create elsewhere/missing, which the last
             // check of the loop rules out.
             fs::create_symlink(elsewhere / "missing", name);
         }},
        {"a link to a folder",
         [](const fs::path& name, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere, name);
         }},
        {"a pipe", [](const fs::path& name, const fs::path&) { ::mkfifo(name.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder scratch;
        const auto name = scratch.Path() / "Update.part";
        const auto elsewhere = scratch.MakeFolder("elsewhere");
        c.Lay(name, elsewhere);
        // This is read before TNewFile touches anything, so the comparison at the end catches any
        // write through a link.
        const auto before = ReadText(elsewhere / "file");

        std::error_code error;
        auto file = TNewFile::CreateReplacing(name, error);
        ASSERT_FALSE(error) << error.message();
        file.Write("new bytes", error);
        ASSERT_FALSE(error);
        std::string readBack;
        // ReadBack hands the content over in pieces, so they are joined before comparing.
        file.ReadBack([&readBack](std::string_view piece) { readBack += piece; }, error);
        EXPECT_EQ(readBack, "new bytes");
        file.MoveTo(scratch.Path() / "Update", error);
        ASSERT_FALSE(error);

        // symlink_status does not follow links, so a link left at Update would fail this check
        // even if it led to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch.Path() / "Update")));
        EXPECT_EQ(ReadText(scratch.Path() / "Update"), "new bytes");
        // After the move the temporary name holds nothing at all, not even a link.
        EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
        EXPECT_EQ(ReadText(elsewhere / "file"), before);
        EXPECT_FALSE(fs::exists(elsewhere / "missing"));
    }
}

TEST(NewFileTest, AFolderUnderTheNameStaysAndTheFileIsNotMade) {
    ScratchFolder scratch;
    const auto name = scratch.Path() / "Update.part";
    scratch.MakeFile("Update.part/inside", 3);
    std::error_code error;
    const auto file = TNewFile::CreateReplacing(name, error);
    // A folder is not cleared away like the other cases: creation fails with file_exists, and its
    // contents stay.
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(fs::exists(name / "inside"));
}

// A file swapped in under the name after it was written is not the one checked: it is not moved,
// and the target keeps what it held.
TEST(NewFileTest, AFileSwappedInUnderTheNameIsNotMoved) {
    ScratchFolder scratch;
    const auto target = scratch.Path() / "saved.json";
    std::ofstream(target) << "earlier";
    std::error_code error;
    auto file = TNewFile::CreateBeside(target, error);
    ASSERT_FALSE(error);
    EXPECT_EQ(file.Path().parent_path(), target.parent_path());
    file.Write("checked", error);
    // Removing the file and creating another at the same path puts a different file under the same
    // name, and MoveTo must refuse it.
    fs::remove(file.Path());
    std::ofstream(file.Path()) << "swapped";
    file.MoveTo(target, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(ReadText(target), "earlier");
}

// Until it is moved the file goes with the object; after, it stays.
TEST(NewFileTest, AFileNotMovedLeavesNoTrace) {
    ScratchFolder scratch;
    const auto target = scratch.Path() / "saved.json";
    std::error_code error;
    {
        auto file = TNewFile::CreateBeside(target, error);
        ASSERT_FALSE(error);
        file.Write("half", error);
    }
    // When the unmoved object goes out of scope its file is deleted, so the folder ends up empty.
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

} // namespace
} // namespace korvane::platform

#endif

/*
 * Opens a folder holding every kind of entry, reads it through TFolderReader and checks each
 * entry's kind. It then tries to open each name as a subfolder through OpenSubfolder. Only a real
 * folder opens: a link is refused as a link and anything else as not a folder, so nothing is
 * followed.
 */
#if !defined(_WIN32)

#include "platform/FolderReader.h"

#include "platform/PathErrors.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;

// Only real folders are folders and only regular files are files: links of every kind, pipes and
// sockets are neither, so nothing read through the reader leads out of the tree or blocks on
// opening.
TEST(FolderReaderTest, EveryEntryIsReadWithItsOwnKindAndNoLinkIsOpened) {
    ScratchFolder scratch;
    const auto folder = scratch.MakeFolder("folder");
    scratch.MakeFile("folder/file", 1);
    scratch.MakeFolder("folder/sub");
    fs::create_directory_symlink(scratch.Path() / "folder/sub", folder / "folder-link");
    fs::create_symlink(folder / "file", folder / "file-link");
    fs::create_symlink(scratch.Path() / "missing", folder / "dangling");
    // Opening a fifo for reading would block until a writer came, so the subfolder check below
    // must answer not_a_directory without opening it.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    // A name holding a byte that is not valid UTF-8, plus a newline, must come back byte for byte.
    scratch.MakeFile("folder/odd\xff\n name", 1);

    std::error_code error;
    const auto open = TOpenFolder::OpenPath(folder, error);
    ASSERT_FALSE(error) << error.message();
    TFolderReader reader;
    reader.Start(open);
    std::map<std::string, TEntryKind> kinds;
    // Next fills the same entry on each call and returns false once the folder is done. No "." or
    // ".." entry may appear, since the expected map has none.
    for (TFolderEntry entry; reader.Next(entry);) {
        kinds[std::string(entry.Name)] = entry.Kind;
    }
    EXPECT_FALSE(reader.Error());
    const std::map<std::string, TEntryKind> expected{
        {"file", TEntryKind::File},           {"sub", TEntryKind::Folder},
        {"folder-link", TEntryKind::Other},   {"file-link", TEntryKind::Other},
        {"dangling", TEntryKind::Other},      {"fifo", TEntryKind::Other},
        {"odd\xff\n name", TEntryKind::File},
    };
    EXPECT_EQ(kinds, expected);

    const struct {
        const char* Name;
        std::error_code Error;
    } subfolders[] = {
        {"sub", {}},
        {"folder-link", TPathError::ThroughLink},
        {"file", std::make_error_code(std::errc::not_a_directory)},
        {"fifo", std::make_error_code(std::errc::not_a_directory)},
        {"missing", std::make_error_code(std::errc::no_such_file_or_directory)},
    };
    for (const auto& c : subfolders) {
        SCOPED_TRACE(c.Name);
        const auto child = open.OpenSubfolder(c.Name, error);
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(child.IsOpen(), !c.Error);
    }
}

} // namespace
} // namespace korvane::platform

#endif

#include "platform/FileSystemRedirection.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// Wine cannot make links; the Windows walk tests read links made from the Linux side.
TEST(ReparsePointTest, OnlyTheLinkItselfIsOne) {
    testing::ScratchFolder scratch;
    const auto folder = scratch.MakeFolder("folder");
    const auto file = scratch.MakeFile("folder/file", 1);
    fs::create_directory_symlink(folder, scratch.Path() / "folder-link");
    fs::create_symlink(file, scratch.Path() / "file-link");
    fs::create_symlink(scratch.Path() / "missing", scratch.Path() / "dangling");
    // Redirection switches nest and change nothing the walk can see here.
    const TRedirectionGuard outer;
    const TRedirectionGuard inner;
    const struct {
        const char* Name;
        bool Reparse;
    } cases[] = {
        {"folder", false},           {"folder/file", false}, {"folder-link", true},
        {"file-link", true},         {"dangling", true},     {"missing", false},
        {"folder-link/file", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsReparsePoint(scratch.Path() / c.Name), c.Reparse) << c.Name;
    }
}
#endif

} // namespace
} // namespace korvane::platform

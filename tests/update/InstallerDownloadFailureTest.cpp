#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "update/InstallerDownload.h"
#include "update/UpdateSettings.h"

#if !defined(_WIN32)
#include "support/IsolatedChild.h"
#endif

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#if !defined(_WIN32)
#include <sys/mount.h>
#endif

namespace fs = std::filesystem;

namespace korvane {
namespace {

platform::TSha256 DigestOf(std::string_view data) {
    platform::TSha256Digest digest;
    digest.Add(data);
    return digest.Finish();
}

using korvane::testing::ReadText;

// The text of the error the steps end with; empty when they all succeed.
std::string ErrorOf(const std::function<void()>& steps) {
    try {
        steps();
    } catch (const EInstallerDownload& error) {
        return error.what();
    }
    return "";
}

std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A folder where the download's file should go cannot be made: a file holds its name.
TEST(InstallerDownloadFailureTest, AFolderThatCannotBeMadeCannotBeSavedInto) {
    testing::ScratchFolder scratch;
    const auto blocker = scratch.MakeFile("Korvane");
    std::ofstream(blocker) << "a file";
    EXPECT_EQ(ErrorOf([&] { TInstallerDownload(blocker / "Update.exe", DigestOf("x")); }),
              kCannotSaveText);
    EXPECT_EQ(ReadText(blocker), "a file");
    EXPECT_EQ(EntriesIn(scratch.Path()), 1u);
}

// A verified download whose name is taken by a folder stays where it is and goes with the
// object; the folder keeps what it holds.
TEST(InstallerDownloadFailureTest, AVerifiedDownloadThatCannotReplaceTheTargetLeavesItAlone) {
    testing::ScratchFolder scratch;
    const auto target = scratch.MakeFolder("Update.exe");
    std::ofstream(target / "inside") << "kept";
    const std::string installer = "the installer";
    EXPECT_EQ(ErrorOf([&] {
                  TInstallerDownload download(target, DigestOf(installer));
                  download.Write(installer);
                  download.Commit();
              }),
              kCannotReplaceText);
    EXPECT_EQ(ReadText(target / "inside"), "kept");
    EXPECT_EQ(EntriesIn(scratch.Path()), 1u);
}

#if !defined(_WIN32)
// A file system that fills up during the download: the error is "cannot save", the earlier
// installer stays, and the partial file goes.
TEST(InstallerDownloadFailureTest, AFullFileSystemCannotBeSavedIntoAndKeepsTheEarlierInstaller) {
    testing::ScratchFolder scratch;
    const auto folder = scratch.MakeFolder("small");
    if (!testing::OwnMountNamespace() ||
        ::mount("korvane-test", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        KORVANE_SKIP_MISSING() << "cannot mount a small memory file system here";
    }
    const auto target = folder / "Update.exe";
    std::ofstream(target, std::ios::binary) << "earlier installer";
    const std::string installer(1 << 20, 'x');
    const auto error = ErrorOf([&] {
        TInstallerDownload download(target, DigestOf(installer));
        for (std::size_t at = 0; at < installer.size(); at += 4096) {
            download.Write(std::string_view(installer).substr(at, 4096));
        }
        download.Commit();
    });
    const auto kept = ReadText(target);
    const auto entries = EntriesIn(folder);
    ::umount2(folder.c_str(), MNT_DETACH);
    EXPECT_EQ(error, kCannotSaveText);
    EXPECT_EQ(kept, "earlier installer");
    EXPECT_EQ(entries, 1u);
}
#endif

} // namespace
} // namespace korvane

/*
 * Tests for TInstallerDownload, which writes an installer into a temporary file beside the target,
 * checks its SHA-256 at Commit and only then replaces the target, and for InstallerFileName.
 * Before each test the fixture puts an "earlier installer" at Korvane/Update.exe in a scratch
 * folder. Each failure case can then check that the old file is unchanged and that no extra file
 * is left in the folder. The non-Windows tests cover a link planted under the temporary name and
 * bytes changed on disk between Write and Commit.
 */
#include "update/InstallerDownload.h"

#include "support/ScratchFolder.h"
#include "update/UpdateSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace korvane {
namespace {

// Hashes the whole string at once; the result is the digest a download must match.
platform::TSha256 DigestOf(std::string_view data) {
    platform::TSha256Digest digest;
    digest.Add(data);
    return digest.Finish();
}

using korvane::testing::ReadText;

class InstallerDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The target's folder is made here because the download itself is only given the file
        // path.
        Target = Scratch.Path() / "Korvane" / "Update.exe";
        fs::create_directories(Target.parent_path());
        std::ofstream(Target, std::ios::binary) << "earlier installer";
    }

    // Only the earlier installer is left in the folder.
    void ExpectEarlierInstallerOnly() {
        EXPECT_EQ(ReadText(Target), "earlier installer");
        // A count of 1 means no temporary file survived next to the target.
        EXPECT_EQ(
            std::distance(fs::directory_iterator(Target.parent_path()), fs::directory_iterator()),
            1);
    }

    testing::ScratchFolder Scratch;
    fs::path Target;
};

TEST_F(InstallerDownloadTest, AVerifiedDownloadReplacesTheEarlierInstaller) {
    // 100'000 is 24 pieces of 4096 plus 1696, so the last Write is a short piece.
    const std::string installer(100'000, 'x');
    {
        TInstallerDownload download(Target, DigestOf(installer));
        // The temporary file sits in the target's own folder, so Commit replaces the target within
        // that one folder.
        EXPECT_EQ(download.TemporaryPath().parent_path(), Target.parent_path());
        for (std::size_t at = 0; at < installer.size(); at += 4096) {
            download.Write(std::string_view(installer).substr(at, 4096));
            // The target stays as it was through every Write; only Commit changes it.
            EXPECT_EQ(ReadText(Target), "earlier installer");
        }
        download.Commit();
    }
    EXPECT_EQ(ReadText(Target), installer);
    // After the object is gone, the new installer is the only file left.
    EXPECT_EQ(std::distance(fs::directory_iterator(Target.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(InstallerDownloadTest, ATamperedDownloadIsAnErrorAndChangesNothing) {
    // The bytes written differ from the ones the digest was made of, so Commit must refuse them.
    TInstallerDownload download(Target, DigestOf("the real installer"));
    download.Write("the real installer, with something added");
    try {
        download.Commit();
        ADD_FAILURE() << "a wrong digest was accepted";
    } catch (const EInstallerDownload& error) {
        EXPECT_STREQ(error.what(), kDigestMismatchText);
    }
    EXPECT_EQ(ReadText(Target), "earlier installer");
}

TEST_F(InstallerDownloadTest, AnUnfinishedDownloadLeavesNoTrace) {
    {
        // The object is destroyed without Commit, so its temporary file has to go with it.
        TInstallerDownload download(Target, DigestOf("whole"));
        download.Write("wh");
    }
    ExpectEarlierInstallerOnly();
}

TEST_F(InstallerDownloadTest, ATamperedDownloadLeavesNoTrace) {
    {
        TInstallerDownload download(Target, DigestOf("whole"));
        download.Write("hole");
        // A refused Commit still leaves cleanup of the temporary file to the destructor.
        EXPECT_THROW(download.Commit(), EInstallerDownload);
    }
    ExpectEarlierInstallerOnly();
}

#if !defined(_WIN32)
// Whatever lies under the temporary name beforehand, a link to another file of the user's above
// all, is replaced, never written through.
TEST_F(InstallerDownloadTest, ALinkUnderTheTemporaryNameIsNeitherFollowedNorKept) {
    const std::string installer = "the real installer";
    const auto elsewhere = Scratch.Path() / "elsewhere";
    std::ofstream(elsewhere, std::ios::binary) << "someone else's file";
    auto planted = Target;
    // The test takes the temporary name to be the target's name with ".part" appended.
    planted += ".part";
    fs::create_symlink(elsewhere, planted);
    {
        TInstallerDownload download(Target, DigestOf(installer));
        download.Write(installer);
        download.Commit();
    }
    EXPECT_EQ(ReadText(elsewhere), "someone else's file");
    // The target ends up a regular file, not the planted link.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(Target)));
    EXPECT_EQ(ReadText(Target), installer);
}

// The digest that counts is that of the bytes about to be started: a file changed on disk after
// the right bytes arrived is refused. (Windows lets no one else write to it while it is open.)
TEST_F(InstallerDownloadTest, BytesChangedOnDiskBeforeTheCommitAreRefused) {
    const std::string installer = "the real installer";
    TInstallerDownload download(Target, DigestOf(installer));
    download.Write(installer);
    {
        // Opening for both in and out changes the file in place without truncating it. Four bytes
        // at offset 4 are overwritten and the length stays the same.
        std::fstream tamper(download.TemporaryPath(),
                            std::ios::binary | std::ios::in | std::ios::out);
        tamper.seekp(4);
        tamper << "FAKE";
    }
    try {
        download.Commit();
        ADD_FAILURE() << "the changed file was put in place";
    } catch (const EInstallerDownload& error) {
        EXPECT_STREQ(error.what(), kDigestMismatchText);
    }
    EXPECT_EQ(ReadText(Target), "earlier installer");
}
#endif

// The cases expect Update.exe for Windows whatever the address ends in. Otherwise Update takes the
// extension of the last path segment, after the query and fragment are dropped. It gets no
// extension when the segment has no dot, starts with one, or has a blank after it; a dot in a
// folder name does not count.
TEST(InstallerFileNameTest, NamesTheFileForTheDesktop) {
    const struct {
        const char* Url;
        bool ForWindows;
        const char* Name;
    } cases[] = {
        {"https://k.test/files/KorvaneSetup.exe", true, "Update.exe"},
        {"https://k.test/files/korvane.deb", true, "Update.exe"},
        {"https://k.test/files/korvane_1.9_amd64.deb", false, "Update.deb"},
        {"https://k.test/files/Korvane.AppImage?x=1.y#z.w", false, "Update.AppImage"},
        {"https://k.test/files/korvane", false, "Update"},
        {"https://k.test/files/.hidden", false, "Update"},
        {"https://k.test/files/a.b c", false, "Update"},
        {"https://k.test/files.d/setup", false, "Update"},
        {"https://k.test", false, "Update"},
    };
    for (const auto& c : cases) {
        // Streaming the address makes a failing row name itself.
        EXPECT_EQ(InstallerFileName(c.Url, c.ForWindows), c.Name) << c.Url;
    }
}

} // namespace
} // namespace korvane

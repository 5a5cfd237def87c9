/*
 * Checks Windows system queries against what the system itself reports: the computer name, thread
 * ids, the roaming settings folder, the version data compiled from resources, the OS version text
 * and the locked log file. Tests that pin down Wine's own answers first call RunningUnderWine,
 * then either skip or guard the one expectation that holds only there.
 */
#ifdef _WIN32

#include "common/CommonUtils.h"
#include "platform/ComputerName.h"
#include "platform/FileTimes.h"
#include "platform/LocalClock.h"
#include "platform/LockedFile.h"
#include "platform/SystemQueries.h"
#include "platform/windows/ProgramResources.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <thread>

namespace korvane::platform {
namespace {

using korvane::testing::RunningUnderWine;
using korvane::testing::ScratchFolder;

TEST(WindowsSystemTest, TheUserAndTheMachineAsTheSystemReportsThem) {
    // Wine runs every program elevated, so the token is in the Administrators group.
    if (RunningUnderWine()) {
        EXPECT_TRUE(IsUserAdmin());
    }
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(name, &size));
    EXPECT_FALSE(korvane::platform::GetComputerNameText().empty());
    // On success GetComputerNameW leaves size at the name's length without the terminator, so the
    // helper's text must have exactly that length.
    EXPECT_EQ(korvane::platform::GetComputerNameText().size(), size);

    std::uint64_t other = 0;
    // The id is read on a second thread that is joined before the value is used, so it can be
    // compared with the current thread's id.
    std::thread([&other] { other = CurrentThreadOsId(); }).join();
    EXPECT_EQ(CurrentThreadOsId(), GetCurrentThreadId());
    EXPECT_NE(other, CurrentThreadOsId());
}

TEST(WindowsSystemTest, PerUserFilesLiveInTheRoamingApplicationDataFolder) {
    const auto roaming = UserSettingsBaseFolder();
    ASSERT_FALSE(roaming.empty());
    EXPECT_EQ(roaming.filename(), "Roaming");
    EXPECT_EQ(roaming.parent_path().filename(), "AppData");
    EXPECT_TRUE(std::filesystem::is_directory(roaming));
    EXPECT_EQ(UserLogsBaseFolder(), roaming);
    // The application-data folder ends with a separator while the logs folder does not, so the two
    // expected strings differ in their trailing backslash.
    EXPECT_EQ(GetUserAppDataFolder("Korvane").native(), roaming.native() + L"\\Korvane\\");
    EXPECT_EQ(GetLogsFolder("Korvane").native(), roaming.native() + L"\\Korvane\\Logs");
}

// The resource script of the program is compiled into every test executable.
TEST(WindowsSystemTest, VersionAndReleaseDayComeFromTheProgramsResources) {
    EXPECT_EQ(ProgramFileVersion(), "1.9.0.12");
    // The plain and Get-prefixed accessors must agree with the values in the resources.
    EXPECT_EQ(GetProgramFileVersion(), "1.9.0.12");
    EXPECT_EQ(win::ProgramRawData(L"RTS"), "46057");
    EXPECT_EQ(ReleaseDayText(), "46057");
    // An absent resource name gives no value at all, not empty text.
    EXPECT_FALSE(win::ProgramRawData(L"NOSUCH").has_value());
    EXPECT_EQ(ProgramFilePath().filename(), "test_platform.exe");
    EXPECT_TRUE(std::filesystem::exists(ProgramFilePath()));

    ScratchFolder scratch;
    // A file without a version resource and a missing file both give empty text.
    EXPECT_EQ(win::FileVersionOf(scratch.MakeFile("plain.exe", 4096)), "");
    EXPECT_EQ(win::FileVersionOf(scratch.Path() / "missing.exe"), "");
}

// Wine set to Windows 10 reports build 18362 and keeps no DisplayVersion and no UBR, so the text
// has the build alone: the ", " only joins parts that are both present.
TEST(WindowsSystemTest, Windows10WithoutDisplayVersionOrUbrNamesTheBuildAlone) {
    if (!RunningUnderWine()) {
        KORVANE_SKIP_MISSING() << "pins down Wine's answers";
    }
    EXPECT_EQ(OSVersionText(), "Windows 10 (Build 18362, 64-bit Edition)");
    EXPECT_EQ(GetOSVersionText(), OSVersionText());
}

TEST(WindowsSystemTest, TheLogFileSharesReadingButNotWriting) {
    ScratchFolder scratch;
    const auto path = scratch.Path() / "kvx2026-02-04.log";
    {
        TLockedFile file;
        // While the first handle is open, a second TLockedFile on the same path fails, but a plain
        // read handle that shares reading and writing still opens. Others may therefore read the
        // log but not write it.
        ASSERT_EQ(file.Open(path), TLockedFile::TOpenResult::Created);
        EXPECT_EQ(file.Append("\xFF\xFE", 2), 2u);
        EXPECT_EQ(file.Size(), 2);

        TLockedFile second;
        EXPECT_EQ(second.Open(path), TLockedFile::TOpenResult::Failed);
        const HANDLE reader =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        CloseHandle(reader);
    }
    TLockedFile again;
    // Once the block has closed the first file, opening again reports Opened rather than Created.
    ASSERT_EQ(again.Open(path), TLockedFile::TOpenResult::Opened);
    // The explicit length writes the embedded null byte too, so the size grows from 2 to 4.
    EXPECT_EQ(again.Append("a\0", 2), 2u);
    EXPECT_EQ(again.Size(), 4);
    again.Close();
    EXPECT_FALSE(again.IsOpen());
    // A folder cannot be opened as a log file.
    EXPECT_EQ(TLockedFile().Open(scratch.Path()), TLockedFile::TOpenResult::Failed);

    const auto created = FileCreationTime(path);
    ASSERT_TRUE(created.has_value());
    // The file was just created, so its creation time cannot be later than the local clock's
    // present time.
    EXPECT_LE(*created, LocalNow());
    EXPECT_FALSE(FileCreationTime(scratch.Path() / "missing").has_value());
}

} // namespace
} // namespace korvane::platform

#endif

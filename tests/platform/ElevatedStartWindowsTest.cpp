// Restarting the program elevated. Its consent prompt cannot be answered by a test, so the start
// itself runs only under Wine, whose answer is noted below.
#ifdef _WIN32

#include "platform/ElevatedRestart.h"
#include "platform/SystemQueries.h"
#include "platform/windows/ElevatedStart.h"
#include "platform/windows/VolumeQueries.h"
#include "platform/windows/WinPath.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <cstdio>

namespace korvane::platform {
namespace {

TEST(ElevatedStartWindowsTest, TheArgumentsAreWhatFollowsTheProgramAsWritten) {
    const struct {
        const wchar_t* Line;
        const wchar_t* Arguments;
    } cases[] = {
        {L"korvane.exe", L""},
        {L"korvane.exe scan C:\\", L"scan C:\\"},
        {L"\"C:\\Program Files\\Korvane\\korvane.exe\"", L""},
        {L"\"C:\\Program Files\\Korvane\\korvane.exe\"  --walk \"D:\\a b\"", L"--walk \"D:\\a b\""},
        // The name's quotes are not an argument's: a backslash before them escapes nothing.
        {L"\"C:\\odd\\\" \"x y\"", L"\"x y\""},
        {L"korvane.exe\t\tscan", L"scan"},
        {L"\"unclosed name", L""},
        {L"", L""},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(win::ArgumentsAfterProgram(example.Line), example.Arguments) << example.Line;
    }
}

TEST(ElevatedStartWindowsTest, UnderWineTheRestartIsNotOfferedAndTheStartRunsTheProgram) {
    if (!testing::RunningUnderWine()) {
        GTEST_SKIP() << "the system would ask the user's consent";
    }
    testing::ScratchFolder scratch;
    // Wine runs every program elevated, on drives it calls fixed NTFS volumes: a restart would
    // gain nothing.
    EXPECT_TRUE(IsUserAdmin());
    EXPECT_TRUE(win::LocalNtfsVolumeRoot(win::LongPath(scratch.Path())).has_value());
    EXPECT_FALSE(ElevationSpeedsUpScanOf(scratch.Path()));
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0U);
    const auto started = win::StartElevated(std::filesystem::path(system) / L"hostname.exe", L"");
    const auto missing = win::StartElevated(scratch.Path() / L"missing.exe", L"");
    std::printf("Wine's answers to ShellExecuteExW runas: a program %d, a missing one %d "
                "(0 started, 1 declined, 2 failed)\n",
                static_cast<int>(started), static_cast<int>(missing));
    EXPECT_EQ(started, TElevatedStart::Started);
    EXPECT_EQ(missing, TElevatedStart::Failed);
}

} // namespace
} // namespace korvane::platform

#endif

#ifdef _WIN32

#include "platform/InstallerStart.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace korvane::platform {
namespace {

// An installer saved under a user folder whose name no ANSI code page holds still starts: the
// path reaches the system as it is.
TEST(InstallerStartWindowsTest, StartsAnInstallerUnderAnyFolderName) {
    testing::ScratchFolder scratch;
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    const auto folder =
        scratch.Path() / L"Zo\u00eb \u65e5\u672c \u0395\u03bb\u03bb\u03ac\u03b4\u03b1";
    fs::create_directories(folder);
    const auto installer = folder / L"Update.exe";
    fs::copy_file(fs::path(system) / L"hostname.exe", installer);

    EXPECT_TRUE(StartInstaller(installer));
    EXPECT_FALSE(StartInstaller(folder / L"Missing.exe"));

    // The started program holds its file until it ends; the scratch folder goes after that.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::error_code error;
        if (fs::remove(installer, error) || !fs::exists(installer, error)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace
} // namespace korvane::platform

#endif

#ifdef _WIN32

#include "platform/ShellIcons.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvane::platform {
namespace {

using korvane::testing::RunningUnderWine;
using korvane::testing::ScratchFolder;

// A real conversion keeps the icon's shape: opaque pixels inside, transparent ones around.
void ExpectWholeIcon(const std::optional<TIconImage>& image, const std::string& what) {
    ASSERT_TRUE(image.has_value()) << what;
    EXPECT_EQ(image->Width, 48) << what;
    EXPECT_EQ(image->Height, 48) << what;
    ASSERT_EQ(image->Argb.size(), 48u * 48u) << what;
    const auto opaque = std::count_if(image->Argb.begin(), image->Argb.end(),
                                      [](std::uint32_t pixel) { return (pixel >> 24) == 0xFF; });
    const auto clear = std::count_if(image->Argb.begin(), image->Argb.end(),
                                     [](std::uint32_t pixel) { return (pixel >> 24) == 0; });
    EXPECT_GT(opaque, 0) << what;
    EXPECT_GT(clear, 0) << what;
}

// Wine's stock-icon answer names shell32.dll with index -1, its document icon, and its shell
// puts every path asked for with attributes 0 at index 0 of the image list, the same icon.
TEST(WindowsShellIconsTest, DrivesFoldersAndFilesGetAnExtraLargeShellIcon) {
    ScratchFolder scratch;
    const auto stock = GetStockFolderIcon();
    ExpectWholeIcon(stock, "stock folder icon");

    const std::filesystem::path paths[] = {
        L"C:",
        L"C:\\",
        L"Q:",
        scratch.Path() / "",
        scratch.MakeFile("notes.txt", 10),
        scratch.Path() / "missing.exe",
    };
    for (const auto& path : paths) {
        const auto icon = GetPathIcon(path);
        ExpectWholeIcon(icon, path.string());
        if (RunningUnderWine() && icon && stock) {
            EXPECT_EQ(icon->Argb, stock->Argb) << path.string();
        }
    }
}

} // namespace
} // namespace korvane::platform

#endif

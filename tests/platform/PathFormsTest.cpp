#include "platform/PathForms.h"

#include <gtest/gtest.h>

namespace korvane::platform::path_forms {
namespace {

struct TFormCase {
    std::wstring_view Path;
    std::wstring_view Long;
    std::wstring_view Short;
    std::wstring_view Key;
};

TEST(PathFormsTest, WindowsFormsOfEveryPrefix) {
    const TFormCase cases[] = {
        {L"D:\\", L"\\\\?\\D:\\", L"D:\\", L"\\\\?\\D:"},
        {L"\\\\?\\D:\\", L"\\\\?\\D:\\", L"D:\\", L"\\\\?\\D:"},
        {L"\\\\?\\D:", L"\\\\?\\D:", L"D:", L"\\\\?\\D:"},
        {L"C:\\Data\\", L"\\\\?\\C:\\Data\\", L"C:\\Data\\", L"\\\\?\\C:\\Data"},
        {L"\\\\.\\C:\\x", L"\\\\.\\C:\\x", L"C:\\x", L"\\\\.\\C:\\x"},
        {L"\\\\?\\UNC\\srv\\share\\", L"\\\\?\\UNC\\srv\\share\\", L"\\\\srv\\share\\",
         L"\\\\?\\UNC\\srv\\share"},
        {L"\\\\.\\UNC\\srv\\share", L"\\\\.\\UNC\\srv\\share", L"\\\\srv\\share",
         L"\\\\.\\UNC\\srv\\share"},
        // A share's path without a prefix takes the share's long form; "/" becomes "\", which the
        // prefix no longer reads for it.
        {L"\\\\srv\\share\\", L"\\\\?\\UNC\\srv\\share\\", L"\\\\srv\\share\\",
         L"\\\\?\\UNC\\srv\\share"},
        {L"C:/Data/x", L"\\\\?\\C:\\Data\\x", L"C:/Data/x", L"\\\\?\\C:\\Data\\x"},
        // A path rooted on no drive (a saved scan's root from another system) has no long form.
        {L"/srv/share/", L"\\srv\\share\\", L"/srv/share/", L"\\srv\\share"},
        {L"/", L"\\", L"/", L"\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsLongForm(c.Path), c.Long);
        EXPECT_EQ(WindowsShortForm(c.Path), c.Short);
        EXPECT_EQ(WindowsFolderKey(c.Path), c.Key);
    }
}

TEST(PathFormsTest, WindowsParentKeysEndAtTheDriveRoot) {
    EXPECT_EQ(WindowsParentKey(L"\\\\?\\C:\\A\\B"), L"\\\\?\\C:\\A");
    EXPECT_EQ(WindowsParentKey(L"\\\\?\\C:\\A"), L"\\\\?\\C:");
    // The parent of a drive key is empty, which ends a walk upward.
    EXPECT_EQ(WindowsParentKey(L"\\\\?\\C:"), L"");
}

TEST(PathFormsTest, PosixKeysDropTrailingDelimitersButKeepTheRoot) {
    EXPECT_EQ(PosixFolderKey("/"), "/");
    EXPECT_EQ(PosixFolderKey("///"), "/");
    EXPECT_EQ(PosixFolderKey("/home/user/"), "/home/user");
    EXPECT_EQ(PosixParentKey("/home/user"), "/home");
    EXPECT_EQ(PosixParentKey("/home"), "/");
    // The parent of the root is empty, just as with the Windows drive key.
    EXPECT_EQ(PosixParentKey("/"), "");
}

} // namespace
} // namespace korvane::platform::path_forms

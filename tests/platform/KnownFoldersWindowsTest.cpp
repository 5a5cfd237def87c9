/*
 * Checks on Windows and Wine the listing of known folder definitions, the resolving of indirect
 * strings and icons, and the relocation of a known folder. The relocation fixture finds the Videos
 * record, saves its location, and writes that location back in TearDown. The test sets a new
 * location through the registry and lists the records again to pick up the change. It then
 * verifies the sandbox before anything moves and calls RedirectKnownFolder both without and with
 * moving the contents.
 */
#ifdef _WIN32

#include "platform/KnownFolders.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <objbase.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

// A linear search that returns the first record with that name, or nullptr; the pointer is valid
// only while the vector lives.
const TKnownFolderRecord* FindRecord(const std::vector<TKnownFolderRecord>& records,
                                     std::string_view name) {
    for (const auto& record : records) {
        if (record.Name == name) {
            return &record;
        }
    }
    return nullptr;
}

TEST(WindowsKnownFolders, EveryDefinitionIsListedWithItsFacts) {
    const auto records = ListKnownFolderRecords();
    ASSERT_GT(records.size(), 20u);
    for (const auto& record : records) {
        // 38 characters is a GUID in its braced text form.
        EXPECT_EQ(record.Id.size(), 38u) << record.Name;
        EXPECT_EQ(record.Id.front(), '{') << record.Name;
    }
    // "Personal" is the definition's name for Documents, as the filename check below shows.
    const auto* documents = FindRecord(records, "Personal");
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(documents->Category, kCategoryPerUser);
    ASSERT_TRUE(documents->CurrentPath);
    EXPECT_EQ(documents->CurrentPath->filename(), "Documents");
    const auto* windows = FindRecord(records, "Windows");
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->Category, 2u);

    // What the system answers, for the record of each run.
    int perUser = 0;
    int common = 0;
    int redirectable = 0;
    for (const auto& record : records) {
        perUser += record.Category == kCategoryPerUser ? 1 : 0;
        common += record.Category == kCategoryCommon ? 1 : 0;
        redirectable += record.RedirectionCapabilities == kRedirectable ? 1 : 0;
    }
    // These counts are printed only, not checked, since they differ between systems.
    std::cout << records.size() << " definitions, " << perUser << " per user, " << common
              << " common, " << redirectable << " redirectable; Documents: capabilities 0x"
              << std::hex << documents->RedirectionCapabilities.value_or(0) << std::dec
              << ", flags 0x" << std::hex << documents->Flags << std::dec << ", localized name \""
              << documents->LocalizedName << "\", icon \"" << documents->Icon << "\", shell name \""
              << documents->ShellDisplayName << "\"\n";
}

TEST(WindowsKnownFolders, ReferencesToModulesOfTheSystemResolve) {
    // Wine's shell32 keeps "Documents" as string 46, Windows' as string 21770.
    if (testing::RunningUnderWine()) {
        EXPECT_EQ(ResolveIndirectString("@C:\\windows\\system32\\shell32.dll,-46"), "Documents");
        EXPECT_EQ(ResolveIndirectString("@%windir%\\system32\\shell32.dll,-46"), "Documents");
        // A quoted path and an index without a minus sign are expected to resolve to the same
        // string.
        EXPECT_EQ(ResolveIndirectString("@\"%windir%\\system32\\shell32.dll\",46"), "Documents");
    } else {
        EXPECT_FALSE(ResolveIndirectString("@%windir%\\system32\\shell32.dll,-21770").empty());
    }
    // A missing module, or text without the leading '@', gives an empty string rather than an
    // error.
    EXPECT_EQ(ResolveIndirectString("@C:\\missing\\nothing.dll,-21770"), "");
    EXPECT_EQ(ResolveIndirectString("shell32.dll"), "");

    const auto icon = LoadFolderIcon("%windir%\\system32\\shell32.dll,-4");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width, 48);
    EXPECT_EQ(icon->Height, 48);
    // A non-numeric index or a missing module gives no icon.
    EXPECT_FALSE(LoadFolderIcon("%windir%\\system32\\shell32.dll,x"));
    EXPECT_FALSE(LoadFolderIcon("C:\\missing\\nothing.dll,-4"));
}

// Where the shell keeps a per-user folder's location; the folder moves there on the next query.
constexpr const wchar_t* kUserShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

bool SetVideosLocation(const fs::path& folder) {
    // The byte count includes the terminating null: a 10-character path takes 22 bytes.
    const auto bytes = static_cast<DWORD>((folder.native().size() + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"My Videos", REG_EXPAND_SZ,
                           folder.c_str(), bytes) == ERROR_SUCCESS;
}

// Wine's relocation really moves folders. Both ends must lie on the scratch drive S:, and S: must
// be the sandbox's scratch folder: a file made through S: has to appear in the sandbox's folder
// that the prefix names. Anything else stops the test before a folder is touched.
void RequireInSandbox(const std::vector<fs::path>& paths) {
    const char* prefix = std::getenv("WINEPREFIX");
    ASSERT_NE(prefix, nullptr) << "no WINEPREFIX: not the sandbox of scripts/windows-tests.sh";
    std::string unixPrefix = std::string("\\\\?\\unix") + prefix;
    std::ifstream marker(unixPrefix + "/korvane-sandbox", std::ios::binary);
    const std::string sandbox{std::istreambuf_iterator<char>(marker),
                              std::istreambuf_iterator<char>()};
    ASSERT_FALSE(sandbox.empty()) << "the prefix carries no sandbox marker";
    // The process id keeps the probe name from colliding with another run.
    const auto probeName = "sandbox-probe-" + std::to_string(GetCurrentProcessId());
    std::ofstream(fs::path(L"S:\\") / probeName) << "probe";
    const fs::path seen = "\\\\?\\unix" + sandbox + "/scratch/" + probeName;
    const bool scratchIsSandbox = fs::exists(seen);
    fs::remove(fs::path(L"S:\\") / probeName);
    // The probe is removed before the assertion, so a failed check leaves nothing behind on S:.
    ASSERT_TRUE(scratchIsSandbox) << "S: is not the sandbox's scratch folder";
    for (const auto& path : paths) {
        // The check is on the text, so both the current path and the target must start with S:\.
        ASSERT_TRUE(path.wstring().starts_with(L"S:\\")) << path << " lies outside S:";
    }
}

class WindowsKnownFolderRelocation : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::RunningUnderWine()) {
            KORVANE_SKIP_MISSING() << "moves a real known folder: runs only in the Wine sandbox";
        }
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        for (const auto& record : ListKnownFolderRecords()) {
            if (record.Name == "My Video") {
                FVideos = record;
            }
        }
        // The record must have been found by name and must have a current path to restore later.
        ASSERT_FALSE(FVideos.Id.empty());
        ASSERT_TRUE(FVideos.CurrentPath);
        FOriginal = *FVideos.CurrentPath;
    }
    void TearDown() override {
        // FOriginal is empty when SetUp stopped before reading the location, and then nothing is
        // written back.
        if (!FOriginal.empty()) {
            SetVideosLocation(FOriginal);
        }
        // Pairs with the CoInitializeEx in SetUp.
        CoUninitialize();
    }

    testing::ScratchFolder FScratch;
    TKnownFolderRecord FVideos;
    fs::path FOriginal;
};

TEST_F(WindowsKnownFolderRelocation, ContentsMoveOnlyWhenAskedTo) {
    // Runs first without moving the contents, then with, each time on its own source and target
    // folders.
    for (const bool move : {false, true}) {
        const auto source = FScratch.MakeFolder(move ? "moved-from" : "kept-from");
        const auto target = FScratch.MakeFolder(move ? "moved-to" : "kept-to");
        FScratch.MakeFile(source.filename() / "clip.avi", 100);
        // Wine lacks SHSetKnownFolderPath: the folder is put on the scratch drive through the
        // registry, and the listing must then find it there.
        ASSERT_TRUE(SetVideosLocation(source));
        // The stored record is refreshed by Id, since its CurrentPath was read before the registry
        // change.
        for (const auto& record : ListKnownFolderRecords()) {
            if (record.Id == FVideos.Id) {
                FVideos = record;
            }
        }
        ASSERT_EQ(FVideos.CurrentPath, source);
        RequireInSandbox({*FVideos.CurrentPath, target});
        // An ASSERT inside RequireInSandbox returns only from that helper, so the fatal failure is
        // checked here to stop before any folder is moved.
        if (HasFatalFailure()) {
            return;
        }

        const auto result = RedirectKnownFolder(FVideos, target, move, nullptr);
        std::cout << (move ? "with" : "without") << " contents: success " << result.Success
                  << ", text \"" << result.ErrorText << "\"\n";
        EXPECT_TRUE(result.Success) << result.ErrorText;
        // clip.avi is at the target only when a move was asked for, and at the source only when it
        // was not.
        EXPECT_EQ(fs::exists(target / "clip.avi"), move);
        EXPECT_EQ(fs::exists(source / "clip.avi"), !move);
    }
}

} // namespace
} // namespace korvane::platform

#endif

/*
 * Tests the standard-folder page. SelectMovableFolders filters TKnownFolderDef records for a user
 * or an administrator and names them, SortKnownFolders orders the page, and RedirectFailureText
 * words a failed platform::TRedirectResult. On non-Windows builds, a fixture points HOME and
 * XDG_CONFIG_HOME at a scratch folder. It checks that GetKnownFolders reads user-dirs.dirs, that
 * platform::RedirectKnownFolder rewrites that file and moves or keeps contents, and that
 * RelocateKnownFolder logs each outcome.
 */
#include "tweaks/KnownFoldersManager.h"

#include "common/AppLog.h"
#include "common/TextDecoding.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A per-user (category 4), redirectable record whose Id is its name. Each test changes only the
// fields it checks from this baseline.
TKnownFolderDef Record(std::string name, fs::path path, std::uint32_t category = 4) {
    TKnownFolderDef record;
    record.Category = category;
    record.Name = std::move(name);
    record.Id = record.Name;
    record.RedirectionCapabilities = platform::kRedirectable;
    record.CurrentPath = std::move(path);
    return record;
}

// Resolves no indirect string, so display names fall back to the shell name or the canonical name.
std::string NoIndirectStrings(std::string_view) {
    return {};
}

std::vector<std::string> NamesOf(const std::vector<TKnownFolderInfo>& folders) {
    std::vector<std::string> names;
    for (const auto& folder : folders) {
        names.push_back(folder.DisplayName);
    }
    return names;
}

TEST(MovableFolders, OnlyRedirectablePerUserFoldersAndCommonOnesForAnAdministrator) {
    struct Case {
        std::string Name;
        std::uint32_t Category;
        std::uint32_t Flags;
        std::optional<std::uint32_t> Capabilities;
        bool HasPath;
        bool Hidden;
        bool ForUser;
        bool ForAdmin;
    };
    // Category 4 is listed for everyone, and category 3 only for an administrator. Categories 1
    // and 2 are never listed. Flag 0x10 hides a folder, while 0x20 does not. Capabilities of 1
    // list a folder, but 0xFFF01, 0 and unknown capabilities do not. A record with no path or a
    // hidden one is also left out.
    const Case cases[] = {
        {"PerUser", 4, 0, 1, true, false, true, true},
        {"Common", 3, 0, 1, true, false, false, true},
        {"Virtual", 1, 0, 1, true, false, false, false},
        {"Fixed", 2, 0, 1, true, false, false, false},
        {"Stream", 4, 0x10, 1, true, false, false, false},
        {"OtherFlags", 4, 0x20, 1, true, false, true, true},
        {"Denied", 4, 0, 0xFFF01, true, false, false, false},
        {"NoCapabilities", 4, 0, 0, true, false, false, false},
        {"UnknownCapabilities", 4, 0, std::nullopt, true, false, false, false},
        {"NoPath", 4, 0, 1, false, false, false, false},
        {"Hidden", 4, 0, 1, true, true, false, false},
    };
    std::vector<TKnownFolderDef> records;
    for (const auto& c : cases) {
        auto record = Record(c.Name, "/f/" + c.Name, c.Category);
        record.Flags = c.Flags;
        record.RedirectionCapabilities = c.Capabilities;
        if (!c.HasPath) {
            record.CurrentPath.reset();
        }
        record.HiddenDirectory = c.Hidden;
        records.push_back(record);
    }
    for (const bool admin : {false, true}) {
        std::vector<std::string> expected;
        for (const auto& c : cases) {
            if (admin ? c.ForAdmin : c.ForUser) {
                expected.push_back(c.Name);
            }
        }
        auto listed = NamesOf(SelectMovableFolders(records, admin, NoIndirectStrings));
        // Both lists are sorted so the check ignores the order SelectMovableFolders returns.
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected) << admin;
    }
}

TEST(MovableFolders, DisplayNameFallsBackFromResourceToShellToCanonicalName) {
    auto resolvable = Record("Docs", "/f/1");
    resolvable.LocalizedName = "@shell32.dll,-21770";
    resolvable.ShellDisplayName = "Shell Docs";
    auto unresolvable = Record("Music", "/f/2");
    unresolvable.LocalizedName = "@missing.dll,-1";
    unresolvable.ShellDisplayName = "Shell Music";
    auto bare = Record("Videos", "/f/3");
    auto nameless = Record("", "/f/4");

    const auto resolve = [](std::string_view reference) {
        return reference == "@shell32.dll,-21770" ? std::string("Documents") : std::string();
    };
    // Each name comes from the resolved localized name, else the shell display name, else the
    // canonical name. A record with none of these is left out.
    const auto folders =
        SelectMovableFolders({resolvable, unresolvable, bare, nameless}, false, resolve);
    EXPECT_EQ(NamesOf(folders), (std::vector<std::string>{"Documents", "Shell Music", "Videos"}));
}

TEST(MovableFolders, OneEntryPerPathTheFullerDefinitionWinsAndTiesKeepTheFirst) {
    auto first = Record("First", "/same");
    auto tie = Record("Tie", "/same");
    auto fuller = Record("Fuller", "/other");
    fuller.Icon = "imageres.dll,-112";
    auto plain = Record("Plain", "/other");
    auto upper = Record("Upper", "/Same");

    // First and Tie share /same, so the first is kept. Plain and Fuller share /other, and Fuller
    // wins because it sets an Icon. Upper at /Same stays a separate entry, so paths differ by
    // case. The expected order follows the paths by code unit: /Same, /other, /same.
    EXPECT_EQ(
        NamesOf(SelectMovableFolders({first, tie, plain, fuller, upper}, false, NoIndirectStrings)),
        (std::vector<std::string>{"Upper", "Fuller", "First"}));
}

TEST(MovableFolders, PageOrderIsByNameThenPathByCodeUnit) {
    std::vector<TKnownFolderInfo> folders{
        {{}, "music", "/a"},
        {{}, "Videos", "/z"},
        {{}, "Documents", "D:/Docs"},
        {{}, "Documents", "C:/Docs"},
        {{}, "Downloads", "/b"},
        // U+FF21 (one UTF-16 unit) sorts after U+1F4C1 (a surrogate pair from U+D83D).
        {{}, "\xef\xbc\xa1", "/w"},
        {{}, "\xf0\x9f\x93\x81", "/x"},
    };
    // Names compare by code unit, so "Videos" comes before "music". Equal names fall back to the
    // path, so C:/Docs comes before D:/Docs.
    SortKnownFolders(folders);
    std::vector<std::string> order;
    for (const auto& folder : folders) {
        order.push_back(folder.DisplayName + "@" + folder.CurrentPath.string());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Documents@C:/Docs", "Documents@D:/Docs",
                                               "Downloads@/b", "Videos@/z", "music@/a",
                                               "\xf0\x9f\x93\x81@/x", "\xef\xbc\xa1@/w"}));
}

TEST(MovableFolders, FailureTextsNameTheSystemsReasonOrTheClashes) {
    platform::TRedirectResult clash;
    clash.Clashes = {"a.jpg", "trip"};
    // Clashes follow a lead line, one name per CRLF-separated line.
    EXPECT_EQ(RedirectFailureText(clash),
              "Nothing was moved: these names already exist in the new location:\r\na.jpg\r\ntrip");
    platform::TRedirectResult failed{false, "No space left on device", "trip/b.jpg", {}};
    // A failing path comes first with a colon, then the reason. Without a path, the reason stands
    // alone. Success gives an empty text.
    EXPECT_EQ(RedirectFailureText(failed), "trip/b.jpg:\r\nNo space left on device");
    EXPECT_EQ(RedirectFailureText({false, "Access is denied.", {}, {}}), "Access is denied.");
    EXPECT_EQ(RedirectFailureText({true, {}, {}, {}}), "");
    // What is where after a failure follows the reason, a line each.
    platform::TRedirectResult stranded{false, "Input/output error", "trip/b.jpg", {}};
    stranded.Details = {"These are still in /new, whole or in part: trip.",
                        "Everything else is in /old."};
    EXPECT_EQ(RedirectFailureText(stranded),
              "trip/b.jpg:\r\nInput/output error\r\nThese are still in /new, whole or in part: "
              "trip.\r\nEverything else is in /old.");
}

#ifndef _WIN32

using korvane::testing::ReadText;

// HOME and XDG_CONFIG_HOME at a scratch folder for the test's lifetime.
class ScratchHome : public ::testing::Test {
protected:
    // The old values are saved before setenv overwrites them, and absent variables are saved as
    // nullopt.
    void SetUp() override {
        FHome = FScratch.MakeFolder("home");
        FConfig = FScratch.MakeFolder("home/.config");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            FSaved.emplace_back(name, value != nullptr ? std::optional<std::string>(value)
                                                       : std::nullopt);
        }
        ::setenv("HOME", FHome.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", FConfig.c_str(), 1);
    }
    // Each variable is restored or unset, so later tests see the environment as it was.
    void TearDown() override {
        for (const auto& [name, value] : FSaved) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }
    void WriteUserDirs(std::string_view text) {
        // Binary mode keeps the text's LF line ends exactly as written.
        std::ofstream(FConfig / "user-dirs.dirs", std::ios::binary) << text;
    }
    TKnownFolderInfo Folder(std::string_view name) {
        // Reading the list afresh on each call reflects the current user-dirs.dirs. An unknown
        // name fails the test and returns an empty folder.
        for (auto& folder : GetKnownFolders()) {
            if (folder.DisplayName == name) {
                return folder;
            }
        }
        ADD_FAILURE() << name;
        return {};
    }

    testing::ScratchFolder FScratch;
    fs::path FHome;
    fs::path FConfig;
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST_F(ScratchHome, TheEightUserFoldersComeFromTheFileOrTheirDefaults) {
    // Only Pictures and Music are set. $HOME is expanded, and the other six folders take their
    // default names under HOME.
    WriteUserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"/srv/music\"\n");
    auto folders = GetKnownFolders();
    SortKnownFolders(folders);
    std::vector<std::string> listed;
    for (const auto& folder : folders) {
        listed.push_back(folder.DisplayName + "=" +
                         folder.CurrentPath.lexically_relative(FHome).string() + "," +
                         folder.Definition.Icon);
    }
    // The eight entries come sorted by name. /srv/music is compared through lexically_relative
    // too, so the check holds wherever the scratch home lies.
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "Desktop=Desktop,user-desktop",
                          "Documents=Documents,folder-documents",
                          "Downloads=Downloads,folder-download",
                          "Music=" + fs::path("/srv/music").lexically_relative(FHome).string() +
                              ",folder-music",
                          "Pictures=Bilder,folder-pictures",
                          "Public=Public,folder-publicshare",
                          "Templates=Templates,folder-templates",
                          "Videos=Videos,folder-videos",
                      }));
}

TEST_F(ScratchHome, RelocationWithAndWithoutTheContents) {
    for (const bool move : {false, true}) {
        // The file is rewritten each round so both rounds start from Pictures at $HOME/Pictures.
        WriteUserDirs("# mine\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_MUSIC_DIR=\"$HOME/M\"\n");
        const auto old = FHome / "Pictures";
        fs::create_directories(old / "trip");
        std::ofstream(old / "trip" / "a.jpg") << "a";
        const auto target = FHome / (move ? "Moved" : "Kept");

        const auto result =
            platform::RedirectKnownFolder(Folder("Pictures").Definition, target, move, nullptr);
        ASSERT_TRUE(result.Success) << RedirectFailureText(result);
        // Only the Pictures line changes; the comment and the Music line stay as written.
        EXPECT_EQ(ReadText(FConfig / "user-dirs.dirs"),
                  std::string("# mine\nXDG_PICTURES_DIR=\"$HOME/") + (move ? "Moved" : "Kept") +
                      "\"\nXDG_MUSIC_DIR=\"$HOME/M\"\n");
        EXPECT_EQ(Folder("Pictures").CurrentPath, target);
        EXPECT_TRUE(fs::is_directory(target));
        // Without moving, the target is made empty and the files stay in the old folder. With
        // moving, they go to the target.
        EXPECT_EQ(fs::exists(target / "trip" / "a.jpg"), move);
        EXPECT_EQ(fs::exists(old / "trip" / "a.jpg"), !move);
        // The old folder is removed so the second round starts with a fresh one.
        fs::remove_all(old);
    }
}

TEST_F(ScratchHome, AClashKeepsTheFileAndEveryFileWhereTheyWere) {
    WriteUserDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    std::ofstream(FScratch.MakeFolder("home/Pictures") / "a.jpg") << "mine";
    std::ofstream(FScratch.MakeFolder("home/Target") / "a.jpg") << "theirs";

    const auto result = platform::RedirectKnownFolder(Folder("Pictures").Definition,
                                                      FHome / "Target", true, nullptr);
    // a.jpg exists on both sides, so nothing moves. The clash names it, the file still points at
    // Pictures, and both copies keep their contents.
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Clashes, (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(ReadText(FConfig / "user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    EXPECT_EQ(ReadText(FHome / "Pictures" / "a.jpg"), "mine");
    EXPECT_EQ(ReadText(FHome / "Target" / "a.jpg"), "theirs");
}

// Every relocation leaves a line in the day's log: what was asked, how it ended, and each detail.
TEST_F(ScratchHome, RelocationsAreLoggedWithTheirOutcomeAndDetails) {
    WriteUserDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    std::ofstream(FScratch.MakeFolder("home/Pictures") / "a.jpg") << "a";
    FScratch.MakeFolder("home/Documents");
    // Logging goes to a scratch folder at every level for this test only.
    AppLog().Initialize("Korvane", "kvx", FScratch.MakeFolder("logs"), 0, TLogLevel::All);

    // Documents is already a standard folder, so this relocation is refused. The next one, to
    // Photos, moves the single file.
    const auto refused =
        RelocateKnownFolder(Folder("Pictures"), FHome / "Documents", true, nullptr);
    const auto moved = RelocateKnownFolder(Folder("Pictures"), FHome / "Photos", true, nullptr);
    // The commit comes before the log file is read back.
    AppLog().Commit();
    const auto log = DecodeTextBytes(ReadText(AppLog().LogFileName()));
    // Logging is switched to level None before any check, so a failing expectation still leaves it
    // off.
    AppLog().Initialize("Korvane", "kvx", FScratch.Path() / "logs", 0, TLogLevel::None);

    EXPECT_FALSE(refused.Success);
    EXPECT_TRUE(moved.Success);
    const auto home = FHome.string();
    // The log ends the lines of a message as its own on Linux: with LF.
    for (const auto& line : {
             "Standard folder Pictures: moving with its files from " + home + "/Pictures to " +
                 home +
                 "/Documents: failed\nThe new location is the standard folder "
                 "Documents.",
             "Standard folder Pictures: moving with its files from " + home + "/Pictures to " +
                 home + "/Photos: done\nMoved 1 entry from " + home + "/Pictures to " + home +
                 "/Photos.",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

#endif

} // namespace
} // namespace korvane

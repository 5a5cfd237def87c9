/*
 * Tests TAppSettings: reading its sectioned text file whatever the case, blanks, comments and
 * encoding; writing it back as exact bytes; and leaving alone any path that is not a small regular
 * file. Each test uses a scratch language folder, a scratch folder for settings files, and a
 * subscription that counts settings-changed messages. The count lets tests check which loads
 * announced a change. LANG is saved and restored on POSIX, since several tests set it.
 */
#include "app/AppSettings.h"

#include "base/TextEncoding.h"
#include "common/LanguageController.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes with no line-end translation. A file that cannot be opened
// reads as empty.
std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The settings hand the language to the process-wide language controller, pointed here at a
// folder with German and French files and reset to English before each test.
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only German and French language files exist, so the unknown codes tested below end in
        // English.
        FLanguages.MakeFile("de.lng");
        WriteBytes(FLanguages.Path() / "de.lng", ";LangName=Deutsch\r\n");
        WriteBytes(FLanguages.Path() / "fr.lng", ";LangName=Fran\xC3\xA7"
                                                 "ais\r\n");
        LanguageController().SetLanguagesPath(FLanguages.Path());
        LanguageController().SetCurrentLanguage("en");
        // Every message must come from the fixture's own settings object. The count lets tests
        // expect one message per successful load, or none for a failed load.
        FChanged = DefaultMessageManager().Subscribe<TSettingsChangedMessage>(
            [this](const void* sender, const TSettingsChangedMessage&) {
                EXPECT_EQ(sender, &FSettings);
                ++FChangedCount;
            });
        // Saved so TearDown can put back the LANG that the locale tests change.
        const char* lang = std::getenv("LANG");
        FSavedLang = lang != nullptr ? lang : "";
    }

    void TearDown() override {
#ifndef _WIN32
        ::setenv("LANG", FSavedLang.c_str(), 1);
#endif
    }

    // Feeds the text straight to LoadFromStream, with no file involved.
    void Load(const std::string& content) {
        std::istringstream stream(content);
        FSettings.LoadFromStream(stream);
    }

    testing::ScratchFolder FLanguages;
    testing::ScratchFolder FFolder;
    TAppSettings FSettings;
    TSubscription FChanged;
    int FChangedCount = 0;
    std::string FSavedLang;
};

TEST_F(AppSettingsTest, ReadsTheLanguageKeyWhateverItsCaseAndBlanks) {
    struct TCase {
        const char* Content;
        const char* Language;
    };
    // In order, the cases are: a leading mark; lower case with blanks around the equals sign;
    // blanks around the brackets; a key before any section, which is ignored; a repeated section,
    // where the first value wins; a comment and a bare key, both skipped; an unknown language,
    // which keeps English; and an upper-case value.
    const TCase cases[] = {
        {"\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n", "de"},
        {"[preferences]\nlanguage = fr\n", "fr"},
        {"  [ PREFERENCES ]  \r\n\tLANGUAGE=   de  \r\n", "de"},
        {"Language=de\r\n[Preferences]\r\n", "en"},
        {"[Preferences]\r\nLanguage=fr\r\n[Preferences]\r\nLanguage=de\r\n", "fr"},
        {"[Preferences]\r\n;Language=de\r\nLanguage\r\nLanguage=fr\r\n", "fr"},
        {"[Preferences]\r\nLanguage=xx\r\n", "en"},
        {"[PREFERENCES]\r\nLANGUAGE=DE\r\n", "de"},
    };
    for (const auto& test : cases) {
        LanguageController().SetCurrentLanguage("en");
        Load(test.Content);
        EXPECT_EQ(FSettings.CurrentLanguage(), test.Language) << test.Content;
    }
    // Each load sends exactly one change message, even when the language stays English.
    EXPECT_EQ(FChangedCount, static_cast<int>(std::size(cases)));
}

// Editors save the file as UTF-16 too, some without byte-order mark. Whatever it was, the saved
// file is UTF-8 throughout, its other sections intact.
TEST_F(AppSettingsTest, ReadsUtf16InEitherOrderAndSavesUtf8) {
    const std::string text = "[Preferences]\r\nLanguage=de\r\n[Other]\r\nKey=Gr\xC3\xBC\xC3\x9F"
                             "e\r\n";
    // Splits each UTF-16 unit from Utf8ToUtf16 into its two bytes, in the requested order.
    const auto utf16 = [&text](bool bigEndian) {
        std::string bytes;
        for (const char16_t unit : Utf8ToUtf16(text)) {
            const auto high = static_cast<char>(unit >> 8);
            const auto low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    // The unmarked UTF-16 cases require the reader to tell the encoding and byte order from the
    // content itself.
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-16LE with mark", "\xFF\xFE" + utf16(false)},
        {"UTF-16BE with mark", "\xFE\xFF" + utf16(true)},
        {"UTF-16LE", utf16(false)},
        {"UTF-16BE", utf16(true)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text},
        {"UTF-8", text},
    };
    const auto fileName = FFolder.Path() / "KorvaneApp.appsettings";
    for (const auto& [encoding, bytes] : cases) {
        WriteBytes(fileName, bytes);
        LanguageController().SetCurrentLanguage("en");
        FSettings.LoadFromFile(fileName);
        EXPECT_EQ(FSettings.CurrentLanguage(), "de") << encoding;

        LanguageController().SetCurrentLanguage("fr");
        FSettings.SaveToFile(fileName);
        // The save writes the mark of the UTF-8 case, the new language, and the Other section's
        // bytes unchanged. Each section is followed by an empty line.
        EXPECT_EQ(ReadBytes(fileName), "\xEF\xBB\xBF[Preferences]\r\nLanguage=fr\r\n\r\n"
                                       "[Other]\r\nKey=Gr\xC3\xBC\xC3\x9F"
                                       "e\r\n\r\n")
            << encoding;
    }
}

TEST_F(AppSettingsTest, AnEmptyValueLeavesTheLanguageSetBefore) {
    LanguageController().SetCurrentLanguage("de");
    // An empty value is not taken as a language, so the language set before stays.
    Load("[Preferences]\r\nLanguage=\r\n");
    EXPECT_EQ(FSettings.CurrentLanguage(), "de");
}

#ifndef _WIN32
// The user's locale comes from LANG and its kin on POSIX systems only.
TEST_F(AppSettingsTest, AnAbsentKeyTakesTheUsersLocale) {
    ::setenv("LANG", "de_AT.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    // LC_ALL and LC_MESSAGES are cleared because on POSIX they take precedence over LANG. de_AT
    // maps to the de file by its language part.
    Load("[Preferences]\r\nOther=1\r\n");
    EXPECT_EQ(FSettings.CurrentLanguage(), "de");

    ::setenv("LANG", "pt_BR.UTF-8", 1);
    // An empty text has no Preferences section either. With no Portuguese file, the locale falls
    // back to English.
    Load("");
    EXPECT_EQ(FSettings.CurrentLanguage(), "en");
}

TEST_F(AppSettingsTest, NoFileWithAGermanLocaleSelectsGermanAndCreatesNothing) {
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    // The real settings path is used, so any file there is removed first. Loading must still send
    // exactly one message and must not create the file.
    const auto fileName = TAppSettings::SettingsFileName();
    fs::remove(fileName);
    FSettings.LoadSettings();
    EXPECT_EQ(FSettings.CurrentLanguage(), "de");
    EXPECT_EQ(FChangedCount, 1);
    EXPECT_FALSE(fs::exists(fileName));
    // The file sits in a folder named KorvaneApp, under whatever base folder SettingsFileName
    // picks.
    EXPECT_EQ(fileName.filename(), "KorvaneApp.appsettings");
    EXPECT_EQ(fileName.parent_path().filename(), "KorvaneApp");
}

#endif

TEST_F(AppSettingsTest, WritesExactlyTheDocumentedBytes) {
    LanguageController().SetCurrentLanguage("de");
    // The "new" folder does not exist yet, so the save must create it.
    const auto fileName = FFolder.Path() / "new" / "KorvaneApp.appsettings";
    FSettings.SaveToFile(fileName);
    EXPECT_EQ(ReadBytes(fileName), "\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n");
}

TEST_F(AppSettingsTest, RewriteKeepsOtherSectionsAndDropsComments) {
    const auto fileName = FFolder.Path() / "KorvaneApp.appsettings";
    // On rewrite the leading comment line is dropped, while Other survives with an empty line
    // added after it.
    WriteBytes(fileName, "; written by hand\r\n[Preferences]\r\nLanguage=fr\r\n\r\n"
                         "[Other]\r\nKey=1\r\n");
    FSettings.LoadFromFile(fileName);
    EXPECT_EQ(FSettings.LoadedFileName(), fileName);
    LanguageController().SetCurrentLanguage("de");
    FSettings.SaveToFile(fileName);
    EXPECT_EQ(ReadBytes(fileName), "\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n"
                                   "[Other]\r\nKey=1\r\n\r\n");
}

TEST_F(AppSettingsTest, NewKeysAndSectionsGoToTheEnd) {
    LanguageController().SetCurrentLanguage("fr");
    // A section missing from the given text is appended at the end.
    EXPECT_EQ(FSettings.SaveToText("[Other]\r\nKey=1\r\n"),
              "\xEF\xBB\xBF[Other]\r\nKey=1\r\n\r\n[Preferences]\r\nLanguage=fr\r\n\r\n");
    // An existing section, matched without regard to case, keeps its header spelling and gets the
    // new key after its last key.
    EXPECT_EQ(FSettings.SaveToText("[PREFERENCES]\r\nColour=blue\r\n"),
              "\xEF\xBB\xBF[PREFERENCES]\r\nColour=blue\r\nLanguage=fr\r\n\r\n");
}

// The added folders come back in their order; a shorter list leaves no stale key behind, and the
// other sections stay.
TEST_F(AppSettingsTest, KeepsTheAddedFoldersBesideTheOtherSections) {
    const auto fileName = FFolder.Path() / "KorvaneApp.appsettings";
    WriteBytes(fileName, "[Other]\r\nKey=1\r\n[Preferences]\r\nLanguage=en\r\n");
    FSettings.LoadFromFile(fileName);
    EXPECT_TRUE(FSettings.AddedFolders().empty());
    // Folders differing only in case are both kept. The one with a leading blank does not come
    // back, so three are read back.
    FSettings.SetAddedFolders({"/data/A", "/data/a", "/home/user/Bilder \xC3\xA4", " /lead"});
    FSettings.SaveToFile(fileName);

    FSettings.SetAddedFolders({});
    FSettings.LoadFromFile(fileName);
    EXPECT_EQ(FSettings.AddedFolders(),
              (std::vector<std::string>{"/data/A", "/data/a", "/home/user/Bilder \xC3\xA4"}));

    FSettings.SetAddedFolders({"/data/a"});
    FSettings.SaveToFile(fileName);
    // Folders are written as numbered keys from Folder1, so the shorter list leaves no Folder2
    // behind.
    EXPECT_EQ(ReadBytes(fileName), "\xEF\xBB\xBF[Other]\r\nKey=1\r\n\r\n"
                                   "[Preferences]\r\nLanguage=en\r\n\r\n"
                                   "[Folders]\r\nFolder1=/data/a\r\n\r\n");
    // An empty list is saved. The list set in memory is then replaced by loading that file, which
    // shows that nothing stale was written.
    FSettings.SetAddedFolders({});
    FSettings.SaveToFile(fileName);
    FSettings.SetAddedFolders({"/stale"});
    FSettings.LoadFromFile(fileName);
    EXPECT_TRUE(FSettings.AddedFolders().empty());
}

// Until a choice is saved, sizes are what the system's own tools show first: on Linux what files
// occupy on the disk, as du does. A file without the key follows that default and is left
// without it; a choice away from it is written, and a saved choice wins either way.
// The welcome page shows at start until the user says otherwise; only that choice is written.
TEST_F(AppSettingsTest, TheWelcomePageShowsUntilSwitchedOff) {
    const struct {
        const char* Content;
        bool Show;
    } cases[] = {
        {"[Preferences]\r\nLanguage=en\r\n", true},
        {"[Preferences]\r\nShowWelcomePage=0\r\n", false},
        {"[Preferences]\r\nshowwelcomepage=1\r\n", true},
        {"[Preferences]\r\nShowWelcomePage=true\r\n", true},
    };
    for (const auto& test : cases) {
        // The opposite value is set first, so each load must set the value itself. The second load
        // checks that the saved text reads back the same.
        FSettings.SetShowWelcome(!test.Show);
        Load(test.Content);
        EXPECT_EQ(FSettings.ShowWelcome(), test.Show) << test.Content;
        Load(FSettings.SaveToText(test.Content));
        EXPECT_EQ(FSettings.ShowWelcome(), test.Show) << test.Content;
    }
    // After a reset, the default true holds and is not written. Only false is written, as 0.
    FSettings.ResetToDefaults();
    EXPECT_TRUE(FSettings.ShowWelcome());
    EXPECT_EQ(FSettings.SaveToText("").find("ShowWelcomePage"), std::string::npos);
    FSettings.SetShowWelcome(false);
    EXPECT_NE(FSettings.SaveToText("").find("ShowWelcomePage=0"), std::string::npos);
}

TEST_F(AppSettingsTest, SizeOnDiskFollowsTheSystemUntilAChoiceIsSaved) {
#ifdef _WIN32
    const bool systemDefault = false;
#else
    const bool systemDefault = true;
#endif
    EXPECT_EQ(TAppSettings().SizeOnDisk(), systemDefault);
    // An empty value reads as false, not as the platform default, and "True" reads as true.
    const struct {
        const char* Content;
        bool SizeOnDisk;
    } cases[] = {
        {"[Preferences]\r\nLanguage=en\r\n", systemDefault},
        {"[Preferences]\r\nSizeOnDisk=1\r\n", true},
        {"[Preferences]\r\nsizeondisk=True\r\n", true},
        {"[Preferences]\r\nSizeOnDisk=0\r\n", false},
        {"[Preferences]\r\nSizeOnDisk=\r\n", false},
    };
    for (const auto& test : cases) {
        FSettings.SetSizeOnDisk(!test.SizeOnDisk);
        Load(test.Content);
        EXPECT_EQ(FSettings.SizeOnDisk(), test.SizeOnDisk) << test.Content;
        Load(FSettings.SaveToText(test.Content));
        EXPECT_EQ(FSettings.SizeOnDisk(), test.SizeOnDisk) << test.Content;
    }

    // A reset returns to the platform default, which is left out of the saved text. Only the other
    // value is written.
    FSettings.ResetToDefaults();
    EXPECT_EQ(FSettings.SizeOnDisk(), systemDefault);
    EXPECT_EQ(FSettings.SaveToText("").find("SizeOnDisk"), std::string::npos);
    FSettings.SetSizeOnDisk(!systemDefault);
    EXPECT_NE(
        FSettings.SaveToText("").find(systemDefault ? "SizeOnDisk=0\r\n" : "SizeOnDisk=1\r\n"),
        std::string::npos);
}

TEST_F(AppSettingsTest, FailuresKeepTheLanguageAndTheOldFile) {
    LanguageController().SetCurrentLanguage("fr");
    // The blocker is a plain file, so a settings path below it cannot be created and nothing is
    // written.
    const auto blocker = FFolder.MakeFile("blocker");
    FSettings.SaveToFile(blocker / "KorvaneApp.appsettings");
    EXPECT_FALSE(fs::exists(blocker / "KorvaneApp.appsettings"));

    // Loading a missing file changes nothing: the language, the loaded file name and the message
    // count stay as they were.
    FSettings.LoadFromFile(FFolder.Path() / "absent.appsettings");
    EXPECT_EQ(FSettings.CurrentLanguage(), "fr");
    EXPECT_TRUE(FSettings.LoadedFileName().empty());
    EXPECT_EQ(FChangedCount, 0);

    // A file that cannot be read is not replaced by one that forgets its other sections.
    const auto folderAsFile = FFolder.MakeFolder("KorvaneApp.appsettings");
    // The save must neither remove the folder nor write over it.
    FSettings.SaveToFile(folderAsFile);
    EXPECT_TRUE(fs::is_directory(folderAsFile));
}

// A pipe waits for a writer, a device never ends, and a huge file costs seconds and gigabytes:
// none of them is read, and none is replaced by a save, which would lose or clobber what it is.
TEST_F(AppSettingsTest, WhatIsNotASmallRegularFileIsNeitherReadNorReplaced) {
    struct TCase {
        const char* Name;
        fs::path (*Make)(const fs::path& fileName);
    };
    // Each case builds an obstacle at the settings path and returns the path whose type and size
    // are checked afterwards. That is the path itself, or /dev/zero for the link.
    const TCase cases[] = {
        {"larger than 1 MiB",
         [](const fs::path& fileName) {
             WriteBytes(fileName, "[Preferences]\r\nLanguage=de\r\n");
             // Grows the file to 1048577 bytes, one past 1 MiB. The added bytes are zeros, and the
             // original text stays at the start.
             fs::resize_file(fileName, (1 << 20) + 1);
             return fileName;
         }},
        {"folder",
         [](const fs::path& fileName) {
             fs::create_directory(fileName);
             return fileName;
         }},
#ifndef _WIN32
        {"pipe",
         [](const fs::path& fileName) {
             EXPECT_EQ(::mkfifo(fileName.c_str(), 0600), 0);
             return fileName;
         }},
        {"link to /dev/zero",
         [](const fs::path& fileName) {
             fs::create_symlink("/dev/zero", fileName);
             return fs::path("/dev/zero");
         }},
#endif
    };
    for (const auto& test : cases) {
        testing::ScratchFolder folder;
        const auto fileName = folder.Path() / "KorvaneApp.appsettings";
        const auto target = test.Make(fileName);
        const auto typeBefore = fs::status(target).type();
        // Targets that are not regular files record size 0 and skip the size check below.
        const auto sizeBefore = fs::is_regular_file(target) ? fs::file_size(target) : 0;

        LanguageController().SetCurrentLanguage("fr");
        // The load must leave the language unchanged, record no file name and send no message.
        FSettings.LoadFromFile(fileName);
        EXPECT_EQ(FSettings.CurrentLanguage(), "fr") << test.Name;
        EXPECT_TRUE(FSettings.LoadedFileName().empty()) << test.Name;
        EXPECT_EQ(FChangedCount, 0) << test.Name;

        // The save must keep the target's type, and for the large file also its size and leading
        // text. It must leave no temporary .new file behind.
        FSettings.SaveToFile(fileName);
        EXPECT_EQ(fs::status(target).type(), typeBefore) << test.Name;
        if (fs::is_regular_file(target)) {
            EXPECT_EQ(fs::file_size(target), sizeBefore) << test.Name;
            EXPECT_TRUE(ReadBytes(target).starts_with("[Preferences]\r\nLanguage=de\r\n"));
        }
        EXPECT_FALSE(fs::exists(fs::path(fileName) += ".new")) << test.Name;
    }
}

#ifndef _WIN32
TEST_F(AppSettingsTest, APipeLeftUnderTheTemporaryNameDoesNotBlockTheSave) {
    const auto fileName = FFolder.Path() / "KorvaneApp.appsettings";
    // A FIFO already sits at the temporary .new name beside the target. The save must still finish
    // and write the expected bytes.
    ASSERT_EQ(::mkfifo((FFolder.Path() / "KorvaneApp.appsettings.new").c_str(), 0600), 0);
    LanguageController().SetCurrentLanguage("de");
    FSettings.SaveToFile(fileName);
    EXPECT_EQ(ReadBytes(fileName), "\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n");
}

TEST_F(AppSettingsTest, ASettingsFileKeptAsALinkStaysALink) {
    const auto target = FFolder.Path() / "elsewhere.appsettings";
    WriteBytes(target, "[Preferences]\r\nLanguage=fr\r\n");
    const auto link = FFolder.Path() / "KorvaneApp.appsettings";
    // The save must write through the link into its target and keep the link itself as a link.
    fs::create_symlink(target, link);
    LanguageController().SetCurrentLanguage("de");
    FSettings.SaveToFile(link);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n");
}
#endif

} // namespace
} // namespace korvane

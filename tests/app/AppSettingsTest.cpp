#include "app/AppSettings.h"

#include "common/LanguageController.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace korvane {
namespace {

namespace fs = std::filesystem;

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
        FLanguages.MakeFile("de.lng");
        WriteBytes(FLanguages.Path() / "de.lng", ";LangName=Deutsch\r\n");
        WriteBytes(FLanguages.Path() / "fr.lng", ";LangName=Fran\xC3\xA7"
                                                 "ais\r\n");
        LanguageController().SetLanguagesPath(FLanguages.Path());
        LanguageController().SetCurrentLanguage("en");
        FChanged = DefaultMessageManager().Subscribe<TSettingsChangedMessage>(
            [this](const void* sender, const TSettingsChangedMessage&) {
                EXPECT_EQ(sender, &FSettings);
                ++FChangedCount;
            });
        const char* lang = std::getenv("LANG");
        FSavedLang = lang != nullptr ? lang : "";
    }

    void TearDown() override {
#ifndef _WIN32
        ::setenv("LANG", FSavedLang.c_str(), 1);
#endif
    }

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
    const TCase cases[] = {
        {"\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n", "de"},
        {"[preferences]\nlanguage = fr\n", "fr"},
        {"  [ PREFERENCES ]  \r\n\tLANGUAGE=   de  \r\n", "de"},
        {"Language=de\r\n[Preferences]\r\n", "en"},
        {"[Preferences]\r\nLanguage=fr\r\n[Preferences]\r\nLanguage=de\r\n", "fr"},
        {"[Preferences]\r\n;Language=de\r\nLanguage\r\nLanguage=fr\r\n", "fr"},
        {"[Preferences]\r\nLanguage=xx\r\n", "en"},
    };
    for (const auto& test : cases) {
        LanguageController().SetCurrentLanguage("en");
        Load(test.Content);
        EXPECT_EQ(FSettings.CurrentLanguage(), test.Language) << test.Content;
    }
    EXPECT_EQ(FChangedCount, static_cast<int>(std::size(cases)));
}

TEST_F(AppSettingsTest, AnEmptyValueLeavesTheLanguageSetBefore) {
    LanguageController().SetCurrentLanguage("de");
    Load("[Preferences]\r\nLanguage=\r\n");
    EXPECT_EQ(FSettings.CurrentLanguage(), "de");
}

#ifndef _WIN32
// The user's locale comes from LANG and its kin on POSIX systems only.
TEST_F(AppSettingsTest, AnAbsentKeyTakesTheUsersLocale) {
    ::setenv("LANG", "de_AT.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    Load("[Preferences]\r\nOther=1\r\n");
    EXPECT_EQ(FSettings.CurrentLanguage(), "de");

    ::setenv("LANG", "pt_BR.UTF-8", 1);
    Load("");
    EXPECT_EQ(FSettings.CurrentLanguage(), "en");
}

TEST_F(AppSettingsTest, NoFileWithAGermanLocaleSelectsGermanAndCreatesNothing) {
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    const auto fileName = TAppSettings::SettingsFileName();
    fs::remove(fileName);
    FSettings.LoadSettings();
    EXPECT_EQ(FSettings.CurrentLanguage(), "de");
    EXPECT_EQ(FChangedCount, 1);
    EXPECT_FALSE(fs::exists(fileName));
    EXPECT_EQ(fileName.filename(), "KorvaneApp.appsettings");
    EXPECT_EQ(fileName.parent_path().filename(), "KorvaneApp");
}

#endif

TEST_F(AppSettingsTest, WritesExactlyTheDocumentedBytes) {
    LanguageController().SetCurrentLanguage("de");
    const auto fileName = FFolder.Path() / "new" / "KorvaneApp.appsettings";
    FSettings.SaveToFile(fileName);
    EXPECT_EQ(ReadBytes(fileName), "\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n");
}

TEST_F(AppSettingsTest, RewriteKeepsOtherSectionsAndDropsComments) {
    const auto fileName = FFolder.Path() / "KorvaneApp.appsettings";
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
    EXPECT_EQ(FSettings.SaveToText("[Other]\r\nKey=1\r\n"),
              "\xEF\xBB\xBF[Other]\r\nKey=1\r\n\r\n[Preferences]\r\nLanguage=fr\r\n\r\n");
    EXPECT_EQ(FSettings.SaveToText("[PREFERENCES]\r\nColour=blue\r\n"),
              "\xEF\xBB\xBF[PREFERENCES]\r\nColour=blue\r\nLanguage=fr\r\n\r\n");
}

TEST_F(AppSettingsTest, FailuresKeepTheLanguageAndTheOldFile) {
    LanguageController().SetCurrentLanguage("fr");
    const auto blocker = FFolder.MakeFile("blocker");
    FSettings.SaveToFile(blocker / "KorvaneApp.appsettings");
    EXPECT_FALSE(fs::exists(blocker / "KorvaneApp.appsettings"));

    FSettings.LoadFromFile(FFolder.Path() / "absent.appsettings");
    EXPECT_EQ(FSettings.CurrentLanguage(), "fr");
    EXPECT_TRUE(FSettings.LoadedFileName().empty());
    EXPECT_EQ(FChangedCount, 0);

    // A file that cannot be read is not replaced by one that forgets its other sections.
    const auto folderAsFile = FFolder.MakeFolder("KorvaneApp.appsettings");
    FSettings.SaveToFile(folderAsFile);
    EXPECT_TRUE(fs::is_directory(folderAsFile));
}

#ifndef _WIN32
TEST_F(AppSettingsTest, ASettingsFileKeptAsALinkStaysALink) {
    const auto target = FFolder.Path() / "elsewhere.appsettings";
    WriteBytes(target, "[Preferences]\r\nLanguage=fr\r\n");
    const auto link = FFolder.Path() / "KorvaneApp.appsettings";
    fs::create_symlink(target, link);
    LanguageController().SetCurrentLanguage("de");
    FSettings.SaveToFile(link);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n");
}
#endif

} // namespace
} // namespace korvane

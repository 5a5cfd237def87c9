/*
 * Checks how the language controller lists .lng files in a folder, selects a language by code and
 * translates texts. The fixture writes two language files with different encodings and line
 * endings, counts the translation-update broadcasts and reads back the application log.
 * SetLanguagesPath builds the list, and SetCurrentLanguage picks an entry and broadcasts.
 * TranslateText first maps a shown text back to its English key, then looks that key up in the
 * current file, so texts already on screen follow each switch.
 */
#include "common/LanguageController.h"

#include "common/AppLog.h"
#include "common/TextDecoding.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Writes raw bytes in binary mode, so byte-order marks and line endings reach the file exactly as
// given.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// UTF-16 bytes of an ASCII or Latin-1 text given as UTF-8, with the byte-order mark.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
    // The byte-order mark comes first: FE FF for big-endian, FF FE for little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // Each UTF-16 unit becomes two bytes, with the high byte first only for big-endian.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

class LanguageControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts every translation-update message sent through the default manager while the
        // fixture lives.
        FUpdates = DefaultMessageManager().Subscribe<TUpdateTranslationsMessage>(
            [this](const TUpdateTranslationsMessage&) { ++FBroadcasts; });
        // Sends the shared log into this test's scratch folder at the All level, so LogText can
        // read what the controller logs.
        AppLog().Initialize("Korvane", "kvx", FLogs.Path(), 0, TLogLevel::All);
        // de.lng uses CRLF endings. It has a key and value with a literal backslash-n for a line
        // break, and an entry whose translation is empty.
        WriteBytes(FFolder.Path() / "de.lng",
                   ";LangName=Deutsch\r\nScan Folder=Ordner scannen\r\n"
                   "Line one\\nLine two=Zeile eins\\nZeile zwei\r\nEmpty=\r\n");
        // FR.LNG has an upper-case name, a UTF-8 byte-order mark, a lower-case langname key and LF
        // endings. The tests expect it to be listed as fr, named Français.
        WriteBytes(FFolder.Path() / "FR.LNG", "\xEF\xBB\xBF;langname=Fran\xC3\xA7"
                                              "ais\nScan Folder=Analyser le dossier\n");
    }

    void TearDown() override {
        // Flushes what was buffered, then drops the level to None, so the shared log writes
        // nothing more into this fixture's scratch folder.
        AppLog().Commit();
        AppLog().Initialize("Korvane", "kvx", FLogs.Path(), 0, TLogLevel::None);
    }

    std::string LogText() {
        // Buffered lines reach the file only on Commit, so the log is flushed before it is read
        // back and decoded with DecodeTextBytes.
        AppLog().Commit();
        const auto bytes = [&] {
            std::ifstream file(AppLog().LogFileName(), std::ios::binary);
            return std::string{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
        }();
        return DecodeTextBytes(bytes);
    }

    // Members are destroyed in reverse order. FUpdates goes first, which ends the handler before
    // FBroadcasts is gone, and the controller goes before the folders it reads.
    testing::ScratchFolder FFolder;
    testing::ScratchFolder FLogs;
    TLanguageController FController;
    int FBroadcasts = 0;
    TSubscription FUpdates;
};

TEST_F(LanguageControllerTest, ListsEnglishFirstThenEveryLngFileByLowerCaseCode) {
    // Neither a non-.lng file nor a folder named like a language file may be listed, which leaves
    // English, de and fr.
    FFolder.MakeFile("notes.txt");
    FFolder.MakeFolder("sub.lng");
    FController.SetLanguagesPath(FFolder.Path());

    const auto& languages = FController.SupportedLanguages();
    ASSERT_EQ(languages.size(), 3U);
    EXPECT_EQ(languages[0], (std::pair<std::string, std::string>{"en", "English"}));
    EXPECT_TRUE(std::count(languages.begin(), languages.end(),
                           std::pair<std::string, std::string>{"de", "Deutsch"}) == 1);
    EXPECT_TRUE(std::count(languages.begin(), languages.end(),
                           std::pair<std::string, std::string>{"fr", "Fran\xC3\xA7"
                                                                     "ais"}) == 1);
    // Setting the folder alone does not switch away from English.
    EXPECT_EQ(FController.CurrentLanguage(), "en");
}

TEST_F(LanguageControllerTest, MissingFolderOffersOnlyEnglish) {
    // With no folder only English is offered, so asking for de falls back to en and texts come
    // back unchanged.
    FController.SetLanguagesPath(FFolder.Path() / "absent");
    EXPECT_EQ(FController.SupportedLanguages().size(), 1U);
    FController.SetCurrentLanguage("de");
    EXPECT_EQ(FController.CurrentLanguage(), "en");
    EXPECT_EQ(FController.TranslateText("Scan Folder"), "Scan Folder");
}

TEST_F(LanguageControllerTest, SwitchingMapsShownTranslationsBackToEnglishFirst) {
    FController.SetLanguagesPath(FFolder.Path());
    FController.SetCurrentLanguage("de");
    const auto german = FController.TranslateText("Scan Folder");
    EXPECT_EQ(german, "Ordner scannen");

    // The German text on screen is first mapped back to its English key, then translated to
    // French.
    FController.SetCurrentLanguage("fr");
    EXPECT_EQ(FController.TranslateText(german), "Analyser le dossier");

    FController.SetCurrentLanguage("en");
    // Switching to English maps the French text back to its key; English has no language file.
    EXPECT_EQ(FController.TranslateText("Analyser le dossier"), "Scan Folder");
    EXPECT_EQ(FController.LanguageFileName(), fs::path());
}

TEST_F(LanguageControllerTest, LineBreaksTravelAsBackslashN) {
    FController.SetLanguagesPath(FFolder.Path());
    FController.SetCurrentLanguage("de");
    // LF and CRLF line breaks both match the file's backslash-n key, and the translation comes out
    // with CRLF. A text already in German maps back to its key and comes out the same.
    EXPECT_EQ(FController.TranslateText("Line one\nLine two"), "Zeile eins\r\nZeile zwei");
    EXPECT_EQ(FController.TranslateText("Line one\r\nLine two"), "Zeile eins\r\nZeile zwei");
    EXPECT_EQ(FController.TranslateText("Zeile eins\r\nZeile zwei"), "Zeile eins\r\nZeile zwei");
}

TEST_F(LanguageControllerTest, EmptyTranslationsKeepEnglishAndNeverClaimTheEmptyText) {
    FController.SetLanguagesPath(FFolder.Path());
    FController.SetCurrentLanguage("de");
    // An empty translation keeps the English text, and the empty value is never used to map the
    // empty text back to Empty.
    EXPECT_EQ(FController.TranslateText("Empty"), "Empty");
    EXPECT_EQ(FController.TranslateText(""), "");
    EXPECT_EQ(FController.TranslateText("Not in the file"), "Not in the file");
}

TEST_F(LanguageControllerTest, ReadsUtf16FilesOfBothByteOrders) {
    // Little-endian here and big-endian below; together with de and fr the list grows to five.
    WriteBytes(FFolder.Path() / "es.lng",
               Utf16Bytes(u";LangName=Espa\u00F1ol\r\nScan Folder=Analizar carpeta\r\n", false));
    WriteBytes(FFolder.Path() / "it.lng",
               Utf16Bytes(u";LangName=Italiano\r\nScan Folder=Scansiona cartella\r\n", true));
    FController.SetLanguagesPath(FFolder.Path());

    FController.SetCurrentLanguage("es");
    EXPECT_EQ(FController.TranslateText("Scan Folder"), "Analizar carpeta");
    FController.SetCurrentLanguage("it");
    EXPECT_EQ(FController.TranslateText("Scan Folder"), "Scansiona cartella");
    EXPECT_EQ(FController.SupportedLanguages().size(), 5U);
}

TEST_F(LanguageControllerTest, UnknownCodeSelectsEnglishEmptyCodeKeepsTheCurrentOne) {
    FController.SetLanguagesPath(FFolder.Path());
    FController.SetCurrentLanguage("de");
    // An empty code keeps de, while an unknown code selects English.
    FController.SetCurrentLanguage("");
    EXPECT_EQ(FController.CurrentLanguage(), "de");
    FController.SetCurrentLanguage("xx");
    EXPECT_EQ(FController.CurrentLanguage(), "en");
}

TEST_F(LanguageControllerTest, EverySwitchBroadcastsButOnlyChangesAreLogged) {
    FController.SetLanguagesPath(FFolder.Path());
    FBroadcasts = 0;
    // There are three broadcasts even though the last switch changes nothing. xx becomes en, which
    // was already current, so no line is logged for it, and the repeated de is not logged again.
    FController.SetCurrentLanguage("xx");
    FController.SetCurrentLanguage("de");
    FController.SetCurrentLanguage("de");
    EXPECT_EQ(FBroadcasts, 3);

    const auto log = LogText();
    EXPECT_EQ(log.find("Current language set to \"en\""), std::string::npos);
    const std::string line = "[Info]: Current language set to \"de\"";
    const auto first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    // A second search past the first match proves that the de line appears only once.
    EXPECT_EQ(log.find(line, first + line.size()), std::string::npos);
}

TEST_F(LanguageControllerTest, AFileThatVanishedLeavesEnglishTexts) {
    FController.SetLanguagesPath(FFolder.Path());
    // The file is removed after the listing, so de still counts as a language and can be selected,
    // but no translations load.
    fs::remove(FFolder.Path() / "de.lng");
    FController.SetCurrentLanguage("de");
    EXPECT_EQ(FController.CurrentLanguage(), "de");
    EXPECT_EQ(FController.TranslateText("Scan Folder"), "Scan Folder");
}

} // namespace
} // namespace korvane

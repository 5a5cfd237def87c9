#pragma once

#include "common/MessageManager.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvane {

// Sent, without payload and without sender, after every language switch.
class TUpdateTranslationsMessage : public TMessage {};

// Switches the interface between English (built in) and the languages of the "*.lng" files in
// one folder. Each file maps English texts to their translation, one "English=Translation" line
// each, with ";LangName=Name" first. Every text the user sees passes through TranslateText when it
// is set; because a text already on screen may hold an earlier translation, TranslateText maps it
// back to English first.
class TLanguageController {
public:
    // Code and display name; "en", "English" first, then the files in the order found.
    using TLanguageNames = std::vector<std::pair<std::string, std::string>>;

    const std::filesystem::path& LanguagesPath() const { return FLanguagesPath; }
    // Stores the folder, builds the language list and loads the current language again.
    void SetLanguagesPath(const std::filesystem::path& path);

    const std::string& CurrentLanguage() const { return FCurrentLanguage; }
    // An unknown code selects "en"; an empty one keeps the current language. The file is read
    // again even when the code does not change, and TUpdateTranslationsMessage goes out each time.
    void SetCurrentLanguage(const std::string& code);

    const TLanguageNames& SupportedLanguages() const { return FLangNames; }

    // Full name of the current language's file when it still exists, else empty.
    std::filesystem::path LanguageFileName() const;

    std::string TranslateText(std::string_view text) const;

private:
    void LoadLanguageList();
    void LoadLanguageFile(const std::filesystem::path& file);

    std::filesystem::path FLanguagesPath;
    std::unordered_map<std::string, std::string> FLangStrings;
    std::map<std::string, std::filesystem::path> FLanguages;
    bool FInitialised = false;
    std::string FCurrentLanguage;
    TLanguageNames FLangNames;
    std::unordered_map<std::string, std::string> FOrigTexts;
};

// The process-wide language controller, created empty on first use and kept until the end.
TLanguageController& LanguageController();

// The translation of an English text through the process-wide controller.
std::string TranslateText(std::string_view text);

} // namespace korvane

/*
 * Keeps the list of translation files in one folder and the text pairs of the selected one, and
 * translates texts through them. SetLanguagesPath scans the folder and reloads the current
 * language. SetCurrentLanguage checks a code against that list, reloads its file into FLangStrings
 * and announces the switch on the default message manager. FOrigTexts maps translations back to
 * English across every file loaded and is not cleared on a switch.
 */
#include "common/LanguageController.h"

#include "base/TextEncoding.h"
#include "common/QuietLog.h"
#include "common/TextDecoding.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace korvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEnglish = "en";
constexpr std::string_view kLangNameKey = ";langname";

std::string ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<std::string> ReadTextFileLines(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot open " + PathToUtf8(file));
    }
    const std::string bytes{std::istreambuf_iterator<char>(stream),
                            std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        throw std::runtime_error("cannot read " + PathToUtf8(file));
    }
    return SplitTextLines(DecodeTextBytes(bytes));
}

bool HasLngExtension(const fs::path& file) {
    return ToLower(PathToUtf8(file.extension())) == ".lng";
}

} // namespace

void TLanguageController::SetLanguagesPath(const fs::path& path) {
    FLanguagesPath = path;
    FInitialised = true;
    if (FCurrentLanguage.empty()) {
        FCurrentLanguage = kEnglish;
    }
    LoadLanguageList();
    // The kept code is checked against the new list: "de" with no de.lng in the new folder falls
    // back to "en".
    SetCurrentLanguage(FCurrentLanguage);
}

void TLanguageController::LoadLanguageList() {
    FLanguages.clear();
    FLangNames.assign({{std::string(kEnglish), "English"}});
    std::error_code error;
    if (!fs::is_directory(FLanguagesPath, error)) {
        return;
    }
    // The scan ends quietly at the first error reported into error, whether from the iterator or
    // from is_regular_file.
    for (fs::directory_iterator it(FLanguagesPath, error), end; !error && it != end;
         it.increment(error)) {
        const auto& file = it->path();
        if (!HasLngExtension(file) || !it->is_regular_file(error)) {
            continue;
        }
        const auto code = ToLower(PathToUtf8(file.stem()));
        // Codes are lower-cased stems, so "DE.lng" and "de.lng" give one entry, the first found;
        // "en.lng" is skipped because English is built in.
        if (code.empty() || code == kEnglish || FLanguages.contains(code)) {
            continue;
        }
        try {
            std::string name = code;
            for (const auto& line : ReadTextFileLines(file)) {
                const auto equals = line.find('=');
                if (equals != std::string::npos &&
                    ToLower(line.substr(0, equals)) == kLangNameKey) {
                    name = line.substr(equals + 1);
                    break;
                }
            }
            // Registered only after the whole file was read, so an unreadable file is logged and
            // left out.
            FLanguages.emplace(code, file);
            FLangNames.emplace_back(code, name);
        } catch (const std::exception& e) {
            LogExceptionQuietly("Failed to read translation file: " + PathToUtf8(file), e);
        }
    }
}

void TLanguageController::SetCurrentLanguage(const std::string& code) {
    const std::string previous = FCurrentLanguage;
    // Before SetLanguagesPath the code is ignored, yet the strings are still cleared and the
    // message still sent.
    if (FInitialised) {
        if (FLanguages.contains(code)) {
            FCurrentLanguage = code;
        } else if (!code.empty()) {
            FCurrentLanguage = kEnglish;
        }
    }
    FLangStrings.clear();
    const auto file = LanguageFileName();
    if (!file.empty()) {
        LoadLanguageFile(file);
    }
    DefaultMessageManager().Send<TUpdateTranslationsMessage>(nullptr);
    if (FCurrentLanguage != previous) {
        LogQuietly("Current language set to \"" + FCurrentLanguage + "\"", TLogLevel::All);
    }
}

void TLanguageController::LoadLanguageFile(const fs::path& file) {
    std::vector<std::string> lines;
    try {
        lines = ReadTextFileLines(file);
    } catch (const std::exception& e) {
        LogExceptionQuietly("Failed to read translation file: " + PathToUtf8(file), e);
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        // The English part ends at the first '=' and cannot hold one; the translation takes the
        // rest of the line, further '=' included.
        auto english = line.substr(0, equals);
        auto translation = line.substr(equals + 1);
        // An empty translation leaves the English text, and must not claim the empty text as a
        // translation of anything.
        if (i > 0 && !translation.empty()) {
            // Line zero, where the ";LangName" entry sits, stays out of this map; a translation
            // used twice maps back to the English of its last line.
            FOrigTexts.insert_or_assign(translation, english);
        }
        // emplace keeps the first line for a repeated English text, while the reverse map keeps
        // the last.
        FLangStrings.emplace(std::move(english), std::move(translation));
    }
}

fs::path TLanguageController::LanguageFileName() const {
    const auto it = FLanguages.find(FCurrentLanguage);
    std::error_code error;
    if (it == FLanguages.end() || !fs::exists(it->second, error)) {
        return {};
    }
    return it->second;
}

std::string TLanguageController::TranslateText(std::string_view text) const {
    // Files store line breaks as a literal backslash-n; CR LF is replaced first so it becomes one
    // marker, so both "A\r\nB" and "A\nB" look up the key A\nB written with a backslash.
    std::string key = ReplaceAll(ReplaceAll(std::string(text), "\r\n", "\\n"), "\n", "\\n");
    if (const auto original = FOrigTexts.find(key); original != FOrigTexts.end()) {
        key = original->second;
    }
    // A missing or empty translation leaves the key, so unknown texts come back unchanged apart
    // from line breaks becoming CR LF.
    if (const auto found = FLangStrings.find(key);
        found != FLangStrings.end() && !found->second.empty()) {
        key = found->second;
    }
    return ReplaceAll(std::move(key), "\\n", "\r\n");
}

TLanguageController& LanguageController() {
    // Allocated and never deleted, so it stays usable during static destruction.
    static auto* controller = new TLanguageController;
    return *controller;
}

std::string TranslateText(std::string_view text) {
    return LanguageController().TranslateText(text);
}

} // namespace korvane

#include "app/AppSettings.h"

#include "app/IniDocument.h"
#include "common/CommonUtils.h"
#include "common/LanguageController.h"
#include "common/QuietLog.h"
#include "common/TextEncoding.h"
#include "platform/UserLocale.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace korvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kSection = "Preferences";
constexpr std::string_view kLanguageKey = "Language";

std::system_error LastError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

std::string ReadWholeFile(const fs::path& fileName) {
    std::ifstream stream(fileName, std::ios::binary);
    if (!stream) {
        throw LastError("cannot open " + PathToUtf8(fileName));
    }
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        throw LastError("cannot read " + PathToUtf8(fileName));
    }
    return bytes;
}

} // namespace

fs::path TAppSettings::SettingsFileName() {
    return fs::path(GetUserAppDataFolder("KorvaneApp")) / "KorvaneApp.appsettings";
}

std::string TAppSettings::CurrentLanguage() const {
    return LanguageController().CurrentLanguage();
}

void TAppSettings::SetCurrentLanguage(const std::string& code) {
    LanguageController().SetCurrentLanguage(code);
}

void TAppSettings::LoadSettings() {
    const auto fileName = SettingsFileName();
    std::error_code error;
    if (fs::exists(fileName, error)) {
        LoadFromFile(fileName);
    } else if (!error) {
        ResetToDefaults();
    } else {
        LogExceptionQuietly("Failed to load settings from file: " + PathToUtf8(fileName),
                            std::system_error(error));
    }
}

void TAppSettings::SaveSettings() {
    SaveToFile(SettingsFileName());
}

void TAppSettings::LoadFromFile(const fs::path& fileName) {
    std::ifstream stream(fileName, std::ios::binary);
    if (!stream) {
        LogExceptionQuietly("Failed to load settings from file: " + PathToUtf8(fileName),
                            LastError("cannot open " + PathToUtf8(fileName)));
        return;
    }
    FLoadedFileName = fileName;
    LoadFromStream(stream);
}

void TAppSettings::LoadFromStream(std::istream& stream) {
    try {
        std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
        if (stream.bad()) {
            throw LastError("cannot read the settings");
        }
        if (text.starts_with(kUtf8Bom)) {
            text.erase(0, kUtf8Bom.size());
        }
        const auto document = TIniDocument::Parse(text);
        const auto language = document.Value(kSection, kLanguageKey);
        SetCurrentLanguage(language ? *language : GetUserDefaultLanguageCode());
    } catch (const std::exception& e) {
        LogExceptionQuietly("Failed to load settings", e);
        return;
    }
    DefaultMessageManager().Send<TSettingsChangedMessage>(this);
}

std::string TAppSettings::SaveToText(std::string_view oldContent) const {
    if (oldContent.starts_with(kUtf8Bom)) {
        oldContent.remove_prefix(kUtf8Bom.size());
    }
    auto document = TIniDocument::Parse(oldContent);
    document.SetValue(kSection, kLanguageKey, CurrentLanguage());
    return std::string(kUtf8Bom) + document.ToText();
}

void TAppSettings::SaveToFile(const fs::path& fileName) {
    std::string content;
    fs::path target = fileName;
    fs::path temporary;
    try {
        std::error_code error;
        // A settings file kept as a link elsewhere stays a link: the target is rewritten.
        if (fs::is_symlink(fileName, error)) {
            target = fs::canonical(fileName);
        }
        if (fs::exists(target, error)) {
            content = ReadWholeFile(target);
        } else if (target.has_parent_path()) {
            fs::create_directories(target.parent_path());
        }
        temporary = target;
        temporary += ".new";
    } catch (const std::exception& e) {
        LogExceptionQuietly("Failed to save settings to file: " + PathToUtf8(fileName), e);
        return;
    }
    try {
        const auto text = SaveToText(content);
        {
            std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
            if (!stream) {
                throw LastError("cannot create " + PathToUtf8(temporary));
            }
            stream.write(text.data(), static_cast<std::streamsize>(text.size()));
            stream.flush();
            if (!stream) {
                throw LastError("cannot write " + PathToUtf8(temporary));
            }
        }
        fs::rename(temporary, target);
    } catch (const std::exception& e) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        LogExceptionQuietly("Failed to save settings", e);
    }
}

void TAppSettings::ResetToDefaults() {
    SetCurrentLanguage(GetUserDefaultLanguageCode());
    DefaultMessageManager().Send<TSettingsChangedMessage>(this);
}

TAppSettings& AppSettings() {
    static auto* settings = new TAppSettings;
    return *settings;
}

} // namespace korvane

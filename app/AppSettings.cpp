#include "app/AppSettings.h"

#include "app/IniDocument.h"
#include "base/TextEncoding.h"
#include "common/CommonUtils.h"
#include "common/LanguageController.h"
#include "common/QuietLog.h"
#include "common/TextDecoding.h"
#include "platform/RegularFile.h"
#include "platform/UserLocale.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace korvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kSection = "Preferences";
constexpr std::string_view kLanguageKey = "Language";
constexpr std::string_view kSizeOnDiskKey = "SizeOnDisk";
constexpr std::string_view kShowWelcomeKey = "ShowWelcomePage";
// One key a folder, numbered from 1 in the order they were added: a path may hold any character
// a list separator could be.
constexpr std::string_view kFoldersSection = "Folders";
constexpr std::string_view kFolderKey = "Folder";

// The program writes a few dozen bytes; a file far beyond that is not a settings file, and reading
// it whole would cost the start seconds and gigabytes.
constexpr std::size_t kMaxFileSize = 1 << 20;

std::system_error LastError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

// The file's text as UTF-8. Editors also save it as UTF-16, with or without a byte-order mark;
// without one, the zero halves of its ASCII characters give the byte order away: mostly at odd
// offsets for little-endian, at even ones for big-endian. UTF-8 never holds a zero byte, so
// everything else is UTF-8.
std::string DecodeSettingsText(std::string_view bytes) {
    if (auto text = DecodeMarkedTextBytes(bytes)) {
        return std::move(*text);
    }
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            ++(i % 2 == 0 ? evenZeros : oddZeros);
        }
    }
    if (oddZeros > 2 * evenZeros) {
        return DecodeUtf16Bytes(bytes, false);
    }
    if (evenZeros > 2 * oddZeros) {
        return DecodeUtf16Bytes(bytes, true);
    }
    return std::string(bytes);
}

// Language codes are the lower-case names of the translation files; a hand-edited "DE" means them.
std::string AsciiLowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// Why a settings file could not be read, as the error the log shows.
std::runtime_error ReadFailure(const platform::TRegularFileRead& read, const fs::path& fileName) {
    using TStatus = platform::TRegularFileRead::TStatus;
    const auto name = PathToUtf8(fileName);
    switch (read.Status) {
    case TStatus::NotRegular:
        return std::runtime_error(name + " is not a regular file");
    case TStatus::TooLarge:
        return std::runtime_error(name + " is larger than " + std::to_string(kMaxFileSize) +
                                  " bytes");
    default:
        return std::system_error(read.Error, "cannot read " + name);
    }
}

// A line of the file cannot hold a line break, and reading trims the blanks at its ends.
bool KeepableValue(std::string_view value) {
    const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    return !value.empty() && !blankOrControl(value.front()) && !blankOrControl(value.back()) &&
           std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; });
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
    const auto read = platform::ReadRegularFile(fileName, kMaxFileSize);
    if (read.Status != platform::TRegularFileRead::TStatus::Read) {
        LogExceptionQuietly("Failed to load settings from file: " + PathToUtf8(fileName),
                            ReadFailure(read, fileName));
        return;
    }
    FLoadedFileName = fileName;
    LoadFromBytes(read.Bytes);
}

void TAppSettings::LoadFromStream(std::istream& stream) {
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        if (stream.bad()) {
            throw LastError("cannot read the settings");
        }
    } catch (const std::exception& e) {
        LogExceptionQuietly("Failed to load settings", e);
        return;
    }
    LoadFromBytes(bytes);
}

void TAppSettings::LoadFromBytes(std::string_view bytes) {
    try {
        const auto document = TIniDocument::Parse(DecodeSettingsText(bytes));
        const auto language = document.Value(kSection, kLanguageKey);
        SetCurrentLanguage(language ? AsciiLowerCase(*language)
                                    : platform::GetUserDefaultLanguageCode());
        const auto sizeOnDisk = document.Value(kSection, kSizeOnDiskKey);
        FSizeOnDisk = sizeOnDisk ? *sizeOnDisk == "1" || AsciiLowerCase(*sizeOnDisk) == "true"
                                 : kSizeOnDiskByDefault;
        const auto showWelcome = document.Value(kSection, kShowWelcomeKey);
        FShowWelcome =
            !showWelcome || *showWelcome == "1" || AsciiLowerCase(*showWelcome) == "true";
        FAddedFolders.clear();
        for (std::size_t i = 1;; ++i) {
            const auto folder =
                document.Value(kFoldersSection, std::string(kFolderKey) + std::to_string(i));
            if (!folder) {
                break;
            }
            if (!folder->empty()) {
                FAddedFolders.push_back(*folder);
            }
        }
        FScanSummaries.ReadFrom(document);
    } catch (const std::exception& e) {
        LogExceptionQuietly("Failed to load settings", e);
        return;
    }
    DefaultMessageManager().Send<TSettingsChangedMessage>(this);
}

std::string TAppSettings::SaveToText(std::string_view oldContent) const {
    auto document = TIniDocument::Parse(DecodeSettingsText(oldContent));
    document.SetValue(kSection, kLanguageKey, CurrentLanguage());
    // Written once switched from the default, so the file of someone who never did stays as it
    // was and follows the default should it change.
    if (FSizeOnDisk != kSizeOnDiskByDefault || document.Value(kSection, kSizeOnDiskKey)) {
        document.SetValue(kSection, kSizeOnDiskKey, FSizeOnDisk ? "1" : "0");
    }
    if (!FShowWelcome || document.Value(kSection, kShowWelcomeKey)) {
        document.SetValue(kSection, kShowWelcomeKey, FShowWelcome ? "1" : "0");
    }
    // A folder removed since the last save must not come back from a stale key.
    document.ClearSection(kFoldersSection);
    std::size_t number = 0;
    for (const auto& folder : FAddedFolders) {
        if (KeepableValue(folder)) {
            document.SetValue(kFoldersSection, std::string(kFolderKey) + std::to_string(++number),
                              folder);
        }
    }
    FScanSummaries.WriteTo(document);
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
        // What cannot be read whole is not replaced: a pipe or a device would be clobbered, and
        // an oversized file would lose whatever its owner keeps in it.
        auto read = platform::ReadRegularFile(target, kMaxFileSize);
        using TStatus = platform::TRegularFileRead::TStatus;
        if (read.Status == TStatus::Read) {
            content = std::move(read.Bytes);
        } else if (read.Status != TStatus::Missing) {
            throw ReadFailure(read, target);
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
        // A stale leftover under the temporary name, even a pipe that would block the write,
        // makes way.
        std::error_code stale;
        fs::remove(temporary, stale);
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
    SetCurrentLanguage(platform::GetUserDefaultLanguageCode());
    FAddedFolders.clear();
    FSizeOnDisk = kSizeOnDiskByDefault;
    FShowWelcome = true;
    FScanSummaries.Clear();
    DefaultMessageManager().Send<TSettingsChangedMessage>(this);
}

TAppSettings& AppSettings() {
    static auto* settings = new TAppSettings;
    return *settings;
}

} // namespace korvane

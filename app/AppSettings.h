#pragma once

#include "common/MessageManager.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace korvane {

// Sent, without payload, with the settings as sender, after the settings were loaded or reset.
class TSettingsChangedMessage : public TMessage {};

// The user's preferences in KorvaneApp.appsettings under the per-user application-data folder.
// The only one is the interface language, which the language controller holds: the settings read
// it from there and hand it over. Failures never reach the user; they go to the log.
class TAppSettings {
public:
    static std::filesystem::path SettingsFileName();

    std::string CurrentLanguage() const;
    void SetCurrentLanguage(const std::string& code);

    const std::filesystem::path& LoadedFileName() const { return FLoadedFileName; }

    // Loads the file when it exists, else resets to the defaults. A file that exists but cannot
    // be read leaves the language as it was.
    void LoadSettings();
    void SaveSettings();

    void LoadFromFile(const std::filesystem::path& fileName);
    void LoadFromStream(std::istream& stream);

    // Keeps the other sections and keys of the file and rewrites it whole. The new content is
    // written beside the file and moved over it, so a failed write leaves the old file as it was.
    void SaveToFile(const std::filesystem::path& fileName);
    // The new content for a file that holds oldContent: UTF-8 with byte-order mark, CR LF lines.
    std::string SaveToText(std::string_view oldContent) const;

    void ResetToDefaults();

private:
    std::filesystem::path FLoadedFileName;
};

// The process-wide settings, created on first use and kept until the process ends.
TAppSettings& AppSettings();

} // namespace korvane

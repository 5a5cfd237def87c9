#pragma once

// The application layer: the settings, the messages pages send each other and, in cli/, the
// headless commands. It may use every engine subsystem (scan, update, tweaks and what lies below
// them), never Qt.

#include "common/MessageManager.h"
#include "platform/SizeMeasure.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Sent, without payload, with the settings as sender, after the settings were loaded or reset.
class TSettingsChangedMessage : public TMessage {};

// The user's preferences in KorvaneApp.appsettings under the per-user application-data folder:
// the interface language, which the language controller holds (the settings read it from there
// and hand it over), the folders the user added to the drives page and whether scans measure
// files by what they occupy on disk. Failures never reach the
// user; they go to the log.
class TAppSettings {
public:
    static std::filesystem::path SettingsFileName();

    std::string CurrentLanguage() const;
    void SetCurrentLanguage(const std::string& code);

    // The added folders in the order they were added, as UTF-8 paths. A path that begins or ends
    // with a blank or holds a line break is not saved: a line of the file cannot keep it.
    const std::vector<std::string>& AddedFolders() const { return FAddedFolders; }
    void SetAddedFolders(std::vector<std::string> folders) { FAddedFolders = std::move(folders); }

    // Until the user chooses, sizes are what the system's own tools show first.
    static constexpr bool kSizeOnDiskByDefault =
        platform::kDefaultSizeMeasure == platform::TSizeMeasure::Allocated;
    bool SizeOnDisk() const { return FSizeOnDisk; }
    void SetSizeOnDisk(bool sizeOnDisk) { FSizeOnDisk = sizeOnDisk; }

    // Whether the program opens on the welcome page; the user may switch it off there.
    bool ShowWelcome() const { return FShowWelcome; }
    void SetShowWelcome(bool show) { FShowWelcome = show; }

    const std::filesystem::path& LoadedFileName() const { return FLoadedFileName; }

    // Loads the file when it exists, else resets to the defaults. A file that exists but cannot
    // be read (also one that is not a regular file, or larger than 1 MiB) leaves the language as
    // it was.
    void LoadSettings();
    void SaveSettings();

    // The text is UTF-8, or UTF-16 in either byte order with or without byte-order mark. Section
    // and key names and the language code compare without regard to ASCII case, on every system
    // alike: the file is the same and may be edited by hand on either.
    void LoadFromFile(const std::filesystem::path& fileName);
    void LoadFromStream(std::istream& stream);

    // Keeps the other sections and keys of the file and rewrites it whole. The new content is
    // written beside the file and moved over it, so a failed write leaves the old file as it was.
    // A file that cannot be read whole first (not a regular file, larger than 1 MiB) is left
    // alone and nothing is written.
    void SaveToFile(const std::filesystem::path& fileName);
    // The new content for a file that holds oldContent: UTF-8 with byte-order mark, CR LF lines,
    // whatever the old encoding (UTF-8, or UTF-16 in either byte order, with or without mark).
    std::string SaveToText(std::string_view oldContent) const;

    void ResetToDefaults();

private:
    void LoadFromBytes(std::string_view bytes);

    std::filesystem::path FLoadedFileName;
    std::vector<std::string> FAddedFolders;
    bool FSizeOnDisk = kSizeOnDiskByDefault;
    bool FShowWelcome = true;
};

// The process-wide settings, created on first use and kept until the process ends.
TAppSettings& AppSettings();

} // namespace korvane

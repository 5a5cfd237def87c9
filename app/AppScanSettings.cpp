/*
 * Adapts the application settings to the scan service's settings interface. Each getter reads the
 * held TAppSettings, and each setter changes it and then calls SaveSettings, so every change
 * rewrites the settings file at once. Paths cross the boundary as UTF-8 text, and scan summaries
 * pass through to the settings' summary store, keyed by root.
 */
#include "app/AppScanSettings.h"

#include "app/AppSettings.h"
#include "base/TextEncoding.h"

namespace korvane {

platform::TSizeMeasure TAppScanSettings::Measure() const {
    return FSettings.SizeOnDisk() ? platform::TSizeMeasure::Allocated
                                  : platform::TSizeMeasure::Length;
}

void TAppScanSettings::SetMeasure(platform::TSizeMeasure measure) {
    // Any measure other than Allocated is stored as false and so reads back as Length.
    FSettings.SetSizeOnDisk(measure == platform::TSizeMeasure::Allocated);
    FSettings.SaveSettings();
}

std::vector<std::filesystem::path> TAppScanSettings::AddedFolders() const {
    std::vector<std::filesystem::path> folders;
    for (const auto& folder : FSettings.AddedFolders()) {
        folders.push_back(PathFromUtf8(folder));
    }
    return folders;
}

void TAppScanSettings::SetAddedFolders(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::string> texts;
    for (const auto& folder : folders) {
        texts.push_back(PathToUtf8(folder));
    }
    // Saving leaves out a folder that begins or ends with a blank or holds a line break, so such a
    // path lasts only until the next load.
    FSettings.SetAddedFolders(std::move(texts));
    FSettings.SaveSettings();
}

std::optional<TScanSummary> TAppScanSettings::EarlierScan(const std::filesystem::path& root) const {
    return FSettings.ScanSummaries().Find(root);
}

void TAppScanSettings::RememberScan(const std::filesystem::path& root,
                                    const TScanSummary& summary) {
    FSettings.ScanSummaries().Remember(root, summary);
    FSettings.SaveSettings();
}

void TAppScanSettings::ForgetScan(const std::filesystem::path& root) {
    FSettings.ScanSummaries().Forget(root);
    FSettings.SaveSettings();
}

} // namespace korvane

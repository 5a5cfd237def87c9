/*
 * The scan service reads and changes its measure, added folders and earlier scan summaries through
 * IScanSettings, and this class forwards each call to the application settings.
 */
#pragma once

#include "scan/ScanService.h"

namespace korvane {

class TAppSettings;

// The scan service's settings kept in the application's settings file, saved at every change.
class TAppScanSettings final : public IScanSettings {
public:
    explicit TAppScanSettings(TAppSettings& settings) : FSettings(settings) {}

    platform::TSizeMeasure Measure() const override;
    void SetMeasure(platform::TSizeMeasure measure) override;
    std::vector<std::filesystem::path> AddedFolders() const override;
    void SetAddedFolders(const std::vector<std::filesystem::path>& folders) override;
    std::optional<TScanSummary> EarlierScan(const std::filesystem::path& root) const override;
    void RememberScan(const std::filesystem::path& root, const TScanSummary& summary) override;
    void ForgetScan(const std::filesystem::path& root) override;

private:
    // Not owned; the settings passed in must outlive this object.
    TAppSettings& FSettings;
};

} // namespace korvane

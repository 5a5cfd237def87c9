#include "app/AppScanSettings.h"

#include "app/AppSettings.h"
#include "base/TextEncoding.h"

namespace korvane {

platform::TSizeMeasure TAppScanSettings::Measure() const {
    return FSettings.SizeOnDisk() ? platform::TSizeMeasure::Allocated
                                  : platform::TSizeMeasure::Length;
}

void TAppScanSettings::SetMeasure(platform::TSizeMeasure measure) {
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
    FSettings.SetAddedFolders(std::move(texts));
    FSettings.SaveSettings();
}

} // namespace korvane

#pragma once

#include "base/NativeString.h"
#include "platform/FolderListing.h"
#include "scan/FileTypeTotals.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace korvane {

// Where the results take a scan's folders and files from: the totals of its folders and what
// each folder holds. A live scan answers from its table and today's file system; a saved one from
// the file it was read from.
class IScanSource {
public:
    virtual ~IScanSource() = default;
    // The bytes counted in the folder with this canonical key and below it; empty for a folder
    // with nothing counted, or none of the scan.
    virtual std::optional<std::int64_t> FolderSize(TNativeStringView key) const = 0;
    // The subfolders and regular files of a folder of the scan, given in any form of its path;
    // empty when it cannot be listed.
    virtual std::optional<platform::TFolderListing> ListFolder(TNativeStringView path) const = 0;
    // Whether the folders shown are this machine's folders of now, which may then be deleted.
    virtual bool CanDelete() const = 0;
    // The file types in the folder with this canonical key and below it, as the scan totalled
    // them, its rows listing no files; empty where the scan kept no table for the folder (a saved
    // scan keeps none), which is then counted again.
    virtual std::optional<TFileTypeTotals> FileTypes(TNativeStringView /*key*/) const {
        return std::nullopt;
    }
};

// A scan of this machine: totals from the scan's table, folders listed as they are now.
class TLiveScanSource final : public IScanSource {
public:
    using TFolderSize = std::function<std::optional<std::int64_t>(TNativeStringView key)>;
    using TFolderTypes = std::function<std::optional<TFileTypeTotals>(TNativeStringView key)>;

    explicit TLiveScanSource(TFolderSize folderSize,
                             platform::TSizeMeasure measure = platform::TSizeMeasure::Length,
                             TFolderTypes folderTypes = {})
        : FFolderSize(std::move(folderSize)), FMeasure(measure),
          FFolderTypes(std::move(folderTypes)) {}

    std::optional<std::int64_t> FolderSize(TNativeStringView key) const override {
        return FFolderSize(key);
    }
    std::optional<platform::TFolderListing> ListFolder(TNativeStringView path) const override;
    bool CanDelete() const override { return true; }
    std::optional<TFileTypeTotals> FileTypes(TNativeStringView key) const override {
        return FFolderTypes ? FFolderTypes(key) : std::nullopt;
    }

private:
    TFolderSize FFolderSize;
    platform::TSizeMeasure FMeasure;
    TFolderTypes FFolderTypes;
};

} // namespace korvane

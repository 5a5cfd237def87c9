#pragma once

#include "base/NativeString.h"
#include "platform/SizeMeasure.h"
#include "scan/CollectedItem.h"
#include "scan/PathSize.h"
#include "scan/ScanSource.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// One breadcrumb below the scan root: the folder's name and the path that opens it.
struct TCrumb {
    std::string Text;
    TNativeString Target;
};

// The scan the results are shown for, as the results page hands it over.
struct TResultsSource {
    TNativeString RootPath;
    // The finished scan's folders and files; none while it is not done.
    std::shared_ptr<const IScanSource> Scan;
    std::int64_t FileSizeLimit = 0;
    // The drive the scan root lies on; a drive scan is one whose root is the drive's path.
    std::string DriveCaption;
    TNativeString DrivePath;
    std::int64_t TotalSpace = 0;
    std::int64_t FreeSpace = 0;
    // The drive's own used figure: blocks reserved for the administrator are neither used nor
    // free, so it is not the total less the free space.
    std::int64_t UsedSpace = 0;
    // How the scan counted file sizes (FileSizeLimit says which files).
    platform::TSizeMeasure Measure = platform::TSizeMeasure::Length;
};

// The logic of the results page, without any control: the level of the folder shown (its biggest
// subfolders and a remainder), all its subfolders and files, slice colours and labels, breadcrumbs,
// the figures and the bin of collected items. Folders, files and totals come from the scan's
// source: today's file system for a live scan, the file for a saved one.
class TResultsModel {
public:
    static constexpr std::uint32_t SmallerObjectsColor = 0xFF696969;
    static constexpr std::uint32_t FileColor = 0xFF808080;
    // The files listed before the rest is asked for: a level of many thousand files opens at
    // once.
    static constexpr std::size_t kShownFiles = 50;

    // Starts on a scan and opens its root. Colours carry on; the bin is kept only when asked, for
    // the same scan shown again.
    enum class TBinOnScan : bool { Empty, Keep };
    void SetScan(TResultsSource source, TBinOnScan bin = TBinOnScan::Empty);
    // Shows another folder of the scan, given in any form of its path.
    void OpenPath(TNativeString path);
    // The folder of the scan nearest to a path: the path itself while it can be listed, else its
    // closest ancestor that can; the scan's root at worst.
    TNativeString NearestFolder(const TNativeString& path) const;

    const TResultsSource& Source() const { return FSource; }
    const TNativeString& CurrentPath() const { return FCurrentPath; }
    // The slices of the folder shown, in slice order, and each slice's colour: its biggest
    // subfolders, then the "Smaller objects..." remainder (empty key) whenever anything of the
    // folder's size is left over, so that the slices add up to the folder. A folder of files
    // alone (none of its items in the bin) has no slices at all.
    const std::vector<TPathSize>& CurrentLevel() const { return FCurrentLevel; }
    const std::vector<std::uint32_t>& LevelColors() const { return FLevelColors; }
    // Every subfolder of the folder shown that is not collected, largest first; those of the
    // slices come first, in slice order.
    const std::vector<TPathSize>& Subfolders() const { return FSubfolders; }
    // The size of the folder shown as the scan counted it; 0 when it has none.
    std::int64_t LevelSize() const { return FLevelSize; }
    // How many of Subfolders() have a slice of their own.
    std::size_t SlicedFolders() const { return FSlicedFolders; }
    // The files directly in the folder shown above the scan's limit, not collected, largest
    // first; the page shows the first kShownFiles until the rest is asked for.
    const std::vector<TPathSize>& Files() const { return FFiles; }
    // What the remainder stands for: the subfolders without a slice, every file listed, and the
    // items of this folder in the bin, which the scan's figures still count.
    struct TRemainderContents {
        std::size_t Folders = 0;
        std::size_t Files = 0;
        std::size_t InBin = 0;
    };
    TRemainderContents RemainderContents() const;
    // What a folder of the scan holds directly, as its source lists it now; empty when it cannot
    // be listed.
    struct TFolderCounts {
        std::size_t Folders = 0;
        std::size_t Files = 0;
    };
    std::optional<TFolderCounts> FolderCounts(const TNativeString& path) const;
    const std::vector<TCrumb>& Crumbs() const { return FCrumbs; }
    // The folder shown could not be listed (gone since the scan, or unreadable); it shows empty.
    bool CurrentFolderUnreadable() const { return FUnreadable; }

    std::string RootCaption() const;
    std::string FolderLabel() const;
    std::optional<std::int64_t> UsedSpace() const;

    // False for a scan whose folders may not be deleted (a saved one): nothing is collected then.
    bool CanDelete() const { return FSource.Scan && FSource.Scan->CanDelete(); }

    // The bin, largest first. Every change re-opens the folder shown. It never holds an item and a
    // folder around it: collecting a folder takes its items out, and an item inside a collected
    // folder is not taken.
    const std::vector<TCollectedItem>& Bin() const { return FBin; }
    void Collect(const TPathSize& entry, bool isFolder);
    void Uncollect(const TNativeString& path);
    bool IsCollected(TNativeStringView path) const;
    std::int64_t GetCollectedSize() const;

    // The colour a folder key got in a level, or the file colour for anything else.
    std::uint32_t ItemColor(const TNativeString& path) const;

    // The colours slices take, in turn, for views that colour rows as the chart does.
    static std::uint32_t PaletteColor(std::size_t index);
    // The slice label of a key: its last component, shortened above 24 characters.
    static std::string SliceLabel(const TNativeString& key);
    // The list text of a key or file path: its last component in full.
    static std::string ItemName(const TNativeString& path);
    // The whole path of a key, crumb target or file as the user reads and copies it.
    static std::string ItemPath(const TNativeString& path);

private:
    void ExtractTopValues(const TNativeString& path);
    // The items of the folder shown that lie in the bin.
    std::size_t CollectedHere() const;
    void AssignColors();
    void ShowFiles(const TNativeString& path);
    void UpdateNavigation(const TNativeString& path);

    TResultsSource FSource;
    TNativeString FCurrentPath;
    std::vector<TPathSize> FCurrentLevel;
    std::vector<std::uint32_t> FLevelColors;
    std::vector<TPathSize> FSubfolders;
    std::size_t FSlicedFolders = 0;
    std::int64_t FLevelSize = 0;
    std::vector<TPathSize> FFiles;
    std::vector<TCrumb> FCrumbs;
    std::map<TNativeString, std::uint32_t> FColors;
    std::vector<TCollectedItem> FBin;
    bool FUnreadable = false;
};

} // namespace korvane

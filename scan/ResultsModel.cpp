/*
 * Keeps what the results page shows of one scan: the folder opened, its breadcrumbs, its pie
 * slices with their colours, its large files, and the bin of items collected for deletion.
 * OpenPath rebuilds all of these in a fixed order, since the later steps read what the earlier
 * ones set: UpdateNavigation sets FCurrentPath, which CollectedHere and AssignColors use, and
 * AssignColors colours the FCurrentLevel that ExtractTopValues has just built. Collect and
 * Uncollect change the bin and then reopen the current folder, so that collected items drop out of
 * the slices and the file list. FColors lasts across openings, so a folder keeps its colour
 * wherever it appears later.
 */
#include "scan/ResultsModel.h"

#include "platform/ItemIdentity.h"
#include "platform/PathForms.h"
#include "scan/DisplayText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvane {

namespace {

// Colours are ARGB; ColorText in the level report drops the top byte when printing them.
constexpr std::array<std::uint32_t, 12> kPalette{
    0xFF7799D6, 0xFFFFCF68, 0xFFFF7F47, 0xFF81CADB, 0xFF5E739E, 0xFF50AE96,
    0xFFE63B41, 0xFFFFF390, 0xFF90EAD1, 0xFFA3A3A3, 0xFFFFFFC0, 0xFFE7E7E7,
};
// A level always gets a slice for each of its four largest subfolders and never more than six in
// all; ExtractTopValues applies both limits.
constexpr std::size_t kAlwaysTaken = 4;
constexpr std::size_t kMostTaken = 6;
// Passed to ShortenText by SliceLabel.
constexpr std::size_t kLongestLabel = 24;
constexpr std::size_t kLabelKeep = 21;

using platform::path_forms::IsNativeDelimiter;
using platform::path_forms::NativeJoin;
using platform::path_forms::NativeLastComponent;
using platform::path_forms::NativeLongForm;
using platform::path_forms::NativeWithTrailingDelimiter;

TNativeString FolderKey(const TNativeString& path) {
    return platform::path_forms::NativeFolderKey(path);
}

TNativeString WithoutTrailingDelimiters(TNativeString path) {
    // Stops at one character, so a path made of a single delimiter keeps it.
    while (path.size() > 1 && IsNativeDelimiter(path.back())) {
        path.pop_back();
    }
    return path;
}

TNativeString ComparableForm(TNativeStringView path) {
    // Both sides of every bin comparison pass through here, so two spellings that differ only in
    // trailing delimiters or in what NativeShortForm changes still match.
    return WithoutTrailingDelimiters(platform::path_forms::NativeShortForm(path));
}

// Whether path names something inside the folder, at any depth.
bool IsInside(TNativeStringView path, TNativeStringView folder) {
    const auto item = ComparableForm(path);
    // The trailing delimiter stops a sibling with a longer name from matching: a folder "a/b" does
    // not contain "a/bc". The longer-than test keeps the folder itself out.
    const auto top = NativeWithTrailingDelimiter(ComparableForm(folder));
    return item.size() > top.size() && TNativeStringView(item).starts_with(top);
}

// Whether path names an item strictly below the scan's root, as the scan's own listing gives it.
// A path from elsewhere (another scan, a drop from another window) never reaches the bin.
bool IsBelowRoot(TNativeStringView path, TNativeStringView root) {
    // Any path for which NativeHasDotComponent holds is refused before the prefix test.
    if (platform::path_forms::NativeHasDotComponent(path)) {
        return false;
    }
    return IsInside(path, root);
}

bool LargerFirst(const TPathSize& a, const TPathSize& b) {
    // Used with stable_sort, so entries of equal size keep the order of the listing.
    return a.Value > b.Value;
}

bool Holds(const std::vector<std::uint32_t>& colors, std::uint32_t color) {
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

// The first palette colour from the position on, going round, that neither list holds.
std::optional<std::uint32_t> FirstFreeColor(std::size_t position,
                                            const std::vector<std::uint32_t>& shown,
                                            const std::vector<std::uint32_t>& besides) {
    for (std::size_t step = 0; step < kPalette.size(); ++step) {
        // Starts at the slice's own position and wraps: from position 11, step 1 tries index 0.
        const auto color = kPalette[(position + step) % kPalette.size()];
        if (!Holds(shown, color) && !Holds(besides, color)) {
            return color;
        }
    }
    return std::nullopt;
}

} // namespace

void TResultsModel::SetScan(TResultsSource source, TBinOnScan bin) {
    FSource = std::move(source);
    FCurrentPath.clear();
    // A bin kept across scans is still cleared when this source does not allow deletion.
    if (bin == TBinOnScan::Empty || !CanDelete()) {
        FBin.clear();
    }
    OpenPath(FSource.RootPath);
}

void TResultsModel::OpenPath(TNativeString path) {
    UpdateNavigation(path);
    ExtractTopValues(path);
    AssignColors();
    ShowFiles(path);
}

TNativeString TResultsModel::NearestFolder(const TNativeString& path) const {
    if (!FSource.Scan || !IsBelowRoot(path, FSource.RootPath)) {
        return FSource.RootPath;
    }
    // Walks up from the path's folder key towards the root and returns the first folder the scan
    // can list. The loop ends on its own, because the root is not strictly below itself.
    for (auto key = FolderKey(path); IsBelowRoot(key, FSource.RootPath);
         key = platform::path_forms::NativeParentKey(key)) {
        if (FSource.Scan->ListFolder(key)) {
            return key;
        }
    }
    return FSource.RootPath;
}

void TResultsModel::UpdateNavigation(const TNativeString& path) {
    FCurrentPath = path;
    FCrumbs.clear();
    const auto root = NativeLongForm(FSource.RootPath);
    const auto opened = NativeLongForm(path);
    // Only a path that starts with the root, both in long form, gets breadcrumbs; any other path
    // leaves them empty.
    if (opened.size() < root.size() || opened.compare(0, root.size(), root) != 0) {
        return;
    }
    auto target = NativeWithTrailingDelimiter(root);
    TNativeString part;
    const auto flush = [&] {
        if (!part.empty()) {
            // Each crumb's target is the path up to and including that component, with a trailing
            // delimiter, so for the root "r" and the opened path "r/a/b" the crumbs "a" and "b"
            // lead to "r/a/" and "r/a/b/".
            target = NativeWithTrailingDelimiter(target + part);
            FCrumbs.push_back({DisplayText(part), target});
            part.clear();
        }
    };
    for (const auto c : TNativeStringView(opened).substr(root.size())) {
        if (IsNativeDelimiter(c)) {
            flush();
        } else {
            part += c;
        }
    }
    // Adds the last component, which is not followed by a delimiter.
    flush();
}

void TResultsModel::ExtractTopValues(const TNativeString& path) {
    FCurrentLevel.clear();
    FSubfolders.clear();
    FSlicedFolders = 0;
    FLevelSize = 0;
    const auto key = FolderKey(path);
    if (!FSource.Scan) {
        FUnreadable = false;
        return;
    }
    const auto listing = FSource.Scan->ListFolder(path);
    // The listing is fetched by path but sizes are looked up by folder key; when either is missing
    // the level stays empty.
    FUnreadable = !listing.has_value();
    const auto total = FSource.Scan->FolderSize(key);
    if (!total || !listing) {
        return;
    }
    FLevelSize = *total;

    for (const auto& name : listing->Subfolders) {
        auto subfolderKey = NativeJoin(key, name);
        // Subfolders already in the bin are left out of the slices and of the remainder's
        // contents.
        if (IsCollected(subfolderKey)) {
            continue;
        }
        if (const auto size = FSource.Scan->FolderSize(subfolderKey)) {
            FSubfolders.push_back({std::move(subfolderKey), *size});
        }
    }
    std::stable_sort(FSubfolders.begin(), FSubfolders.end(), LargerFirst);

    // Largest first, so the folders with a slice are the first ones: once a folder is too small
    // to be told apart, every later one is too.
    std::int64_t taken = 0;
    for (const auto& subfolder : FSubfolders) {
        const auto count = FCurrentLevel.size();
        // Once four slices are taken, a folder no larger than a sixth of what they hold ends the
        // loop: after 600 bytes taken, a 100-byte folder ends it and a 101-byte folder is taken.
        if (count >= kMostTaken || (count >= kAlwaysTaken && subfolder.Value <= taken / 6)) {
            break;
        }
        taken += subfolder.Value;
        FCurrentLevel.push_back(subfolder);
    }
    FSlicedFolders = FCurrentLevel.size();
    // However small, what is left over gets its slice: the pie is drawn in shares of its slices'
    // sum, and without it the folders shown would swell to fill the whole. Files alone make no
    // pie: they are listed beside it.
    if (const auto remainder = *total - taken;
        remainder > 0 && (FSlicedFolders > 0 || CollectedHere() > 0)) {
        FCurrentLevel.push_back({TNativeString(), remainder});
    }
}

void TResultsModel::AssignColors() {
    std::vector<std::uint32_t> shown;
    for (const auto& entry : FCurrentLevel) {
        // Colours that the slices of this level already have; new colours are chosen to differ
        // from these.
        if (const auto it = FColors.find(entry.Key); !entry.Key.empty() && it != FColors.end()) {
            shown.push_back(it->second);
        }
    }
    const auto folder = FolderKey(FCurrentPath);
    std::vector<std::uint32_t> besides;
    for (const auto& [key, color] : FColors) {
        // A key whose parent key is exactly the current folder's key, which covers its coloured
        // subfolders, shown or not, including any now in the bin.
        if (platform::path_forms::NativeParentKeyLength(key) == folder.size() &&
            key.starts_with(folder)) {
            besides.push_back(color);
        }
    }

    FLevelColors.clear();
    for (std::size_t i = 0; i < FCurrentLevel.size(); ++i) {
        const auto& key = FCurrentLevel[i].Key;
        if (key.empty()) {
            FLevelColors.push_back(SmallerObjectsColor);
            continue;
        }
        auto it = FColors.find(key);
        if (it == FColors.end()) {
            // A folder keeps the colour it got first, wherever it stands later. A new one takes
            // its position's colour or the next that no slice shown has, passing over those of
            // the folders beside it while the palette has others: one taken back out of the bin
            // then never meets its own colour. A level has at most six folders, so some colour
            // is always free of the slices shown.
            auto color = FirstFreeColor(i, shown, besides);
            if (!color) {
                // Only when the folders beside it use up the palette is their colour reused; the
                // slices shown still keep theirs apart.
                color = FirstFreeColor(i, shown, {});
            }
            // The colour is stored for good and counted at once, so later slices of this level
            // pass it over.
            it = FColors.emplace(key, *color).first;
            shown.push_back(*color);
            besides.push_back(*color);
        }
        FLevelColors.push_back(it->second);
    }
}

void TResultsModel::ShowFiles(const TNativeString& path) {
    FFiles.clear();
    const auto listing =
        FSource.Scan ? FSource.Scan->ListFolder(path) : std::optional<platform::TFolderListing>();
    if (!listing) {
        return;
    }
    const auto folder = NativeWithTrailingDelimiter(NativeLongForm(path));
    for (const auto& file : listing->Files) {
        // Only files strictly larger than FileSizeLimit are listed; files already in the bin are
        // left out.
        if (file.Size <= FSource.FileSizeLimit) {
            continue;
        }
        auto filePath = folder + file.Name;
        if (!IsCollected(filePath)) {
            FFiles.push_back({std::move(filePath), file.Size});
        }
    }
    std::stable_sort(FFiles.begin(), FFiles.end(), LargerFirst);
}

TResultsModel::TRemainderContents TResultsModel::RemainderContents() const {
    // Subfolders without a slice, the files listed, and the collected items directly in this
    // folder, which together explain the remainder slice.
    return {FSubfolders.size() - FSlicedFolders, FFiles.size(), CollectedHere()};
}

std::optional<TResultsModel::TFolderCounts>
TResultsModel::FolderCounts(const TNativeString& path) const {
    const auto listing =
        FSource.Scan ? FSource.Scan->ListFolder(path) : std::optional<platform::TFolderListing>();
    if (!listing) {
        return std::nullopt;
    }
    return TFolderCounts{listing->Subfolders.size(), listing->Files.size()};
}

std::size_t TResultsModel::CollectedHere() const {
    const auto folder = FolderKey(FCurrentPath);
    return static_cast<std::size_t>(
        std::count_if(FBin.begin(), FBin.end(), [&](const TCollectedItem& item) {
            const auto key = FolderKey(item.Path);
            // Counts only bin items whose parent key is the current folder, not items deeper down.
            return platform::path_forms::NativeParentKeyLength(key) == folder.size() &&
                   key.starts_with(folder);
        }));
}

std::string TResultsModel::RootCaption() const {
    // When the scan root is the whole drive, the drive's caption is shown instead of a path
    // component.
    if (FSource.DrivePath == FSource.RootPath) {
        return FSource.DriveCaption;
    }
    return DisplayText(NativeLastComponent(FSource.RootPath));
}

std::string TResultsModel::FolderLabel() const {
    if (FCurrentPath == FSource.RootPath && FSource.DrivePath == FSource.RootPath) {
        return FSource.DriveCaption;
    }
    return DisplayText(NativeLastComponent(FCurrentPath));
}

std::optional<std::int64_t> TResultsModel::UsedSpace() const {
    // At the root of a whole-drive scan, the used space comes from the source rather than from the
    // scan's own total.
    if (FCurrentPath == FSource.RootPath && FSource.DrivePath == FSource.RootPath) {
        return FSource.UsedSpace;
    }
    return FSource.Scan ? FSource.Scan->FolderSize(FolderKey(FCurrentPath)) : std::nullopt;
}

void TResultsModel::Collect(const TPathSize& entry, bool isFolder) {
    const auto inCollectedFolder = [&](const TCollectedItem& item) {
        return item.IsFolder && IsInside(entry.Key, item.Path);
    };
    // Refuses the remainder slice (empty key), sources that cannot delete, paths outside the
    // scan's root, items already collected, and items inside a folder already collected.
    if (entry.Key.empty() || !CanDelete() || !IsBelowRoot(entry.Key, FSource.RootPath) ||
        IsCollected(entry.Key) || std::any_of(FBin.begin(), FBin.end(), inCollectedFolder)) {
        return;
    }
    // The folder stands for what it holds: items of it already in the bin leave it, so that
    // the bin's total and the deletion count them once.
    if (isFolder) {
        std::erase_if(FBin,
                      [&](const TCollectedItem& item) { return IsInside(item.Path, entry.Key); });
    }
    TCollectedItem item{entry.Key, entry.Value, isFolder,
                        platform::ReadItemIdentity(NativeLongForm(entry.Key))};
    // upper_bound with a greater-than comparison keeps the bin sorted by size from largest down,
    // and puts an item after those of equal size already there.
    const auto place = std::upper_bound(
        FBin.begin(), FBin.end(), item,
        [](const TCollectedItem& a, const TCollectedItem& b) { return a.Size > b.Size; });
    FBin.insert(place, std::move(item));
    if (!FCurrentPath.empty()) {
        OpenPath(TNativeString(FCurrentPath));
    }
}

void TResultsModel::Uncollect(const TNativeString& path) {
    const auto wanted = ComparableForm(path);
    // Removes every entry with the same comparable form, so a spelling that differs from the one
    // collected still takes the item back out.
    std::erase_if(FBin,
                  [&](const TCollectedItem& item) { return ComparableForm(item.Path) == wanted; });
    if (!FCurrentPath.empty()) {
        OpenPath(TNativeString(FCurrentPath));
    }
}

bool TResultsModel::IsCollected(TNativeStringView path) const {
    const auto wanted = ComparableForm(path);
    // An exact match only: an item inside a collected folder is not itself reported as collected.
    return std::any_of(FBin.begin(), FBin.end(), [&](const TCollectedItem& item) {
        return ComparableForm(item.Path) == wanted;
    });
}

std::int64_t TResultsModel::GetCollectedSize() const {
    std::int64_t size = 0;
    for (const auto& item : FBin) {
        size += item.Size;
    }
    return size;
}

std::uint32_t TResultsModel::ItemColor(const TNativeString& path) const {
    // Keys are stored without trailing delimiters; a path with no colour of its own, such as a
    // file, gets FileColor.
    const auto it = FColors.find(WithoutTrailingDelimiters(path));
    return it == FColors.end() ? FileColor : it->second;
}

std::uint32_t TResultsModel::PaletteColor(std::size_t index) {
    return kPalette[index % kPalette.size()];
}

std::string TResultsModel::SliceLabel(const TNativeString& key) {
    return ShortenText(ItemName(key), kLongestLabel, kLabelKeep);
}

std::string TResultsModel::ItemName(const TNativeString& path) {
    return DisplayText(NativeLastComponent(path));
}

std::string TResultsModel::ItemPath(const TNativeString& path) {
    return DisplayText(ComparableForm(path));
}

} // namespace korvane

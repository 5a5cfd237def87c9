#include "scan/FileTypeTotals.h"

#include "platform/FolderWalker.h"
#include "platform/RealPath.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <utility>

namespace korvane {

namespace {

class TTypeSink final : public platform::IFolderWalkSink {
public:
    explicit TTypeSink(platform::TFileCounting counting) : FCounting(counting) {}

    void FilesListed(std::int64_t, std::int64_t) override {}
    void LinkedFileListed(const platform::TLinkedFile&) override {}
    void FolderEntered(TNativeStringView) override {}
    void FolderLeft() override {}

    void EntryListed(TNativeStringView name, const platform::TEntryStatus& status) override {
        if (status.Kind != platform::TEntryKind::File) {
            return;
        }
        const auto bytes = status.Size(FCounting.Measure);
        if (bytes <= FCounting.Limit) {
            return;
        }
        if (FCounting.Measure == platform::TSizeMeasure::Allocated && status.Links > 1 &&
            !FLinkedSeen.insert(std::make_pair(status.Identity.Device, status.Identity.Object))
                 .second) {
            return;
        }
        auto& row = FRows[FileTypeOf(name)];
        row.first += bytes;
        row.second += 1;
    }

    // Extension to bytes and files.
    std::map<TNativeString, std::pair<std::int64_t, std::int64_t>> FRows;

private:
    platform::TFileCounting FCounting;
    std::set<std::pair<std::uint64_t, std::uint64_t>> FLinkedSeen;
};

} // namespace

TNativeString FileTypeOf(TNativeStringView name) {
    const auto dot = name.rfind(TNativeChar('.'));
    if (dot == TNativeStringView::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    TNativeString extension(name.substr(dot + 1));
#ifdef _WIN32
    // Windows compares names without case; the letters of extensions in use are ASCII.
    for (auto& unit : extension) {
        if (unit >= L'A' && unit <= L'Z') {
            unit = static_cast<TNativeChar>(unit - L'A' + L'a');
        }
    }
#endif
    return extension;
}

TFileTypeTotals CountFileTypes(const std::filesystem::path& root, platform::TFileCounting counting,
                               const std::atomic<bool>& stop) {
    TFileTypeTotals totals;
    std::error_code error;
    const auto absolute = platform::RealPath(root, error);
    if (error || root.empty()) {
        totals.RootNotEntered = true;
        return totals;
    }
    TTypeSink sink(counting);
    switch (
        platform::WalkFolderTree(absolute, counting, stop, sink, platform::TWalkDetail::Entries)) {
    case platform::TWalkResult::Finished:
        break;
    case platform::TWalkResult::Stopped:
        totals.Stopped = true;
        return totals;
    case platform::TWalkResult::RootNotEntered:
        totals.RootNotEntered = true;
        return totals;
    }
    for (auto& [extension, sums] : sink.FRows) {
        totals.Rows.push_back(TFileTypeRow{extension, sums.first, sums.second});
        totals.Bytes += sums.first;
        totals.Files += sums.second;
    }
    std::stable_sort(
        totals.Rows.begin(), totals.Rows.end(),
        [](const TFileTypeRow& a, const TFileTypeRow& b) { return a.Bytes > b.Bytes; });
    return totals;
}

} // namespace korvane

/*
 * Keeps summaries of earlier scans in a map keyed by each root's native folder key. Each entry
 * carries a rising order number, so the oldest is evicted once more than kMaxSummaries are kept.
 * ReadFrom rebuilds the map from the "Scans" section by replaying the entries through Remember.
 * WriteTo writes them back oldest first, numbered from 1.
 */
#include "app/ScanSummaries.h"

#include "app/IniDocument.h"
#include "base/TextEncoding.h"
#include "common/LanguageController.h"
#include "common/NumberFormat.h"
#include "platform/PathForms.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace korvane {

namespace fs = std::filesystem;

namespace {

// One numbered group of keys an entry: a path may hold any character a separator could be.
constexpr std::string_view kSection = "Scans";
constexpr std::string_view kMeasureOnDisk = "disk";
constexpr std::string_view kMeasureLength = "length";

std::string Key(std::string_view name, std::size_t number) {
    return std::string(name) + std::to_string(number);
}

// Accepts only a whole non-negative decimal: "12" gives 12, while "", "12x", "-3", "+5" or a
// number beyond the int64 range give nothing.
std::optional<std::int64_t> Figure(const std::optional<std::string>& text) {
    std::int64_t value = 0;
    if (!text || text->empty()) {
        return std::nullopt;
    }
    const auto* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::string RootKey(const fs::path& root) {
    // Every lookup, store and removal goes through this key, so roots that NativeFolderKey maps to
    // the same text share one entry.
    return PathToUtf8(fs::path(platform::path_forms::NativeFolderKey(root)));
}

// A line of the file cannot hold a line break, and reading trims the blanks at its ends.
bool Keepable(std::string_view value) {
    const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    return !value.empty() && !blankOrControl(value.front()) && !blankOrControl(value.back()) &&
           std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// Only the first "%s" is replaced; a translation without one keeps its text and loses the value.
std::string WithValue(std::string text, std::string_view value) {
    if (const auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, value);
    }
    return text;
}

} // namespace

std::optional<TScanSummary> TScanSummaries::Find(const fs::path& root) const {
    const auto found = FSummaries.find(RootKey(root));
    if (found == FSummaries.end()) {
        return std::nullopt;
    }
    return found->second.Summary;
}

void TScanSummaries::Remember(const fs::path& root, TScanSummary summary) {
    // Remembering a root again overwrites its entry with the highest order, making it the newest.
    FSummaries[RootKey(root)] = TEntry{std::move(summary), FNextOrder++};
    // Each pass removes the entry with the smallest order, so a new root added when kMaxSummaries
    // are already kept evicts exactly the oldest.
    while (FSummaries.size() > kMaxSummaries) {
        FSummaries.erase(std::min_element(
            FSummaries.begin(), FSummaries.end(),
            [](const auto& a, const auto& b) { return a.second.Order < b.second.Order; }));
    }
}

void TScanSummaries::Forget(const fs::path& root) {
    FSummaries.erase(RootKey(root));
}

void TScanSummaries::Clear() {
    FSummaries.clear();
}

void TScanSummaries::ReadFrom(const TIniDocument& document) {
    FSummaries.clear();
    std::vector<std::pair<std::string, TScanSummary>> read;
    for (std::size_t number = 1;; ++number) {
        const auto path = document.Value(kSection, Key("Path", number));
        // Reading ends at the first missing PathN, so entries after a gap in the numbering are
        // lost.
        if (!path) {
            break;
        }
        const auto bytes = Figure(document.Value(kSection, Key("Bytes", number)));
        const auto files = Figure(document.Value(kSection, Key("Files", number)));
        const auto folders = Figure(document.Value(kSection, Key("Folders", number)));
        const auto limit = Figure(document.Value(kSection, Key("Limit", number)));
        const auto finished = document.Value(kSection, Key("Finished", number));
        const auto measure = document.Value(kSection, Key("Measure", number));
        // An entry with a missing or malformed field is skipped whole while later numbers are
        // still read. The measure must be exactly "disk" or "length", so "Disk" is rejected.
        if (path->empty() || !bytes || !files || !folders || !limit || !finished ||
            (measure != kMeasureOnDisk && measure != kMeasureLength)) {
            continue;
        }
        read.emplace_back(*path,
                          TScanSummary{*bytes, *files, *folders, *finished,
                                       measure == kMeasureOnDisk ? platform::TSizeMeasure::Allocated
                                                                 : platform::TSizeMeasure::Length,
                                       *limit});
    }
    // The file lists them oldest first; a hand-made list longer than the limit keeps its end.
    for (auto& [path, summary] : read) {
        // Remember assigns orders in file order and applies the limit, so with kMaxSummaries + 2
        // entries read, the first two are dropped.
        Remember(PathFromUtf8(path), std::move(summary));
    }
}

void TScanSummaries::WriteTo(TIniDocument& document) const {
    // Emptied first, so entries forgotten or evicted since the last save cannot linger under old
    // numbers.
    document.ClearSection(kSection);
    std::vector<const std::pair<const std::string, TEntry>*> entries;
    for (const auto& entry : FSummaries) {
        // An entry whose path or finish time a file line cannot keep is left out of the file but
        // stays in memory.
        if (Keepable(entry.first) && Keepable(entry.second.Summary.FinishedAt)) {
            entries.push_back(&entry);
        }
    }
    // Iterating the map does not follow age, and ReadFrom needs oldest first to evict the right
    // entries.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->second.Order < b->second.Order; });
    // Numbering stays unbroken from 1 after filtering, because ReadFrom stops at the first missing
    // number.
    std::size_t number = 0;
    for (const auto* entry : entries) {
        const auto& summary = entry->second.Summary;
        ++number;
        document.SetValue(kSection, Key("Path", number), entry->first);
        document.SetValue(kSection, Key("Bytes", number), std::to_string(summary.Bytes));
        document.SetValue(kSection, Key("Files", number), std::to_string(summary.Files));
        document.SetValue(kSection, Key("Folders", number), std::to_string(summary.Folders));
        document.SetValue(kSection, Key("Finished", number), summary.FinishedAt);
        document.SetValue(kSection, Key("Measure", number),
                          summary.Measure == platform::TSizeMeasure::Allocated ? kMeasureOnDisk
                                                                               : kMeasureLength);
        document.SetValue(kSection, Key("Limit", number), std::to_string(summary.FileSizeLimit));
    }
}

std::string TScanSummaries::Line(const TScanSummary& summary) {
    // Joins the translated lead and the parts with ", " into one line, for example the lead, the
    // finish time, the size from LocalSize, then the counts formatted by LocalNumber.
    return TranslateText("Scanned in an earlier run:") + " " + summary.FinishedAt + ", " +
           LocalSize(summary.Bytes) + ", " +
           WithValue(TranslateText("%s files"), LocalNumber(summary.Files)) + ", " +
           WithValue(TranslateText("%s folders"), LocalNumber(summary.Folders));
}

} // namespace korvane

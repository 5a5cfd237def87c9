#pragma once

#include "scan/ScanSummary.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace korvane {

class TIniDocument;

// The last scan's summary of each drive and folder, keyed by the canonical key of the scanned
// folder (so "/data/" and "/data" are one entry). The settings file keeps it in a section of its
// own; at most kMaxSummaries are kept, the most recent ones.
class TScanSummaries {
public:
    static constexpr std::size_t kMaxSummaries = 64;

    std::optional<TScanSummary> Find(const std::filesystem::path& root) const;
    // Replaces the root's earlier summary; the oldest summary makes way beyond the limit.
    void Remember(const std::filesystem::path& root, TScanSummary summary);
    void Forget(const std::filesystem::path& root);
    void Clear();
    std::size_t Count() const { return FSummaries.size(); }

    // Reads the section of the document, passing over entries that are incomplete or malformed.
    void ReadFrom(const TIniDocument& document);
    // Rewrites the section whole: a summary forgotten since the last save does not come back.
    void WriteTo(TIniDocument& document) const;

    // The summary as one line of the drives page, in the current language: "Scanned in an
    // earlier run: 2026-12-14 10:57, 1.5 GB, 1 234 files, 56 folders".
    static std::string Line(const TScanSummary& summary);

private:
    struct TEntry {
        TScanSummary Summary;
        // Orders the entries by when they were remembered, so the oldest goes first.
        std::uint64_t Order = 0;
    };
    std::map<std::string, TEntry> FSummaries;
    std::uint64_t FNextOrder = 0;
};

} // namespace korvane

#include "scan/ScanExport.h"

#include "base/JsonEscape.h"
#include "base/TextEncoding.h"
#include "common/CommonUtils.h"
#include "platform/FolderWalker.h"
#include "platform/OpenFolderStatus.h"
#include "platform/PathErrors.h"

#include <charconv>
#include <ctime>
#include <string>
#include <vector>

namespace korvane {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

// ncdu's own rule: the bytes of a name as they are, save what JSON must escape and DEL.
void AppendNameBytes(std::string& out, std::string_view bytes) {
    out += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x7F) {
            AppendJsonUnitEscape(out, byte);
        } else if (!AppendJsonAscii(out, byte)) {
            out += c;
        }
    }
    out += '"';
}

void AppendName(std::string& out, TNativeStringView name) {
#if defined(_WIN32)
    AppendNameBytes(out, Utf16ToUtf8(std::u16string(name.begin(), name.end())));
#else
    AppendNameBytes(out, name);
#endif
}

void AppendNumber(std::string& out, std::string_view key, std::uint64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += ",\"";
    out += key;
    out += "\":";
    out.append(digits, end);
}

// The object of one entry, without its closing brace so that flags can follow.
void AppendEntry(std::string& out, TNativeStringView name, const platform::TEntryStatus& details,
                 std::uint64_t parentDevice) {
    out += "{\"name\":";
    AppendName(out, name);
    AppendNumber(out, "asize", static_cast<std::uint64_t>(details.Length));
    AppendNumber(out, "dsize", static_cast<std::uint64_t>(details.Allocated));
    if (details.Identity.Device != parentDevice) {
        AppendNumber(out, "dev", details.Identity.Device);
    }
    AppendNumber(out, "ino", details.Identity.Object);
    if (details.Kind == platform::TEntryKind::File && details.Links > 1) {
        out += ",\"hlnkc\":true";
        AppendNumber(out, "nlink", details.Links);
    }
}

// Writes the walk's events as they come, on the thread that delivers them: the walk's order is
// the file's order.
class TExportSink final : public platform::IFolderWalkSink {
public:
    TExportSink(const std::filesystem::path& root, const std::atomic<bool>& stop,
                std::atomic<bool>& halt, const TExportWrite& write)
        : FRoot(root), FStop(stop), FHalt(halt), FWrite(write) {
        FText = "[1,2,{\"progname\":\"korvane\",\"progver\":\"";
        FText += GetProgramFileVersion();
        FText += "\"";
        AppendNumber(FText, "timestamp", static_cast<std::uint64_t>(std::time(nullptr)));
        FText += "},\n[";
    }

    // After the walk: closes the root's array and the file's, and writes what is left; false
    // when a write failed.
    bool Finish() {
        FText += "]]\n";
        Flush(true);
        return !FWriteFailed;
    }
    bool WriteFailed() const { return FWriteFailed; }
    std::int64_t Folders() const { return FFolders; }
    std::int64_t Files() const { return FFiles; }

    void FilesListed(std::int64_t /*countedBytes*/, std::int64_t /*filesSeen*/) override {}
    void LinkedFileListed(const platform::TLinkedFile& /*file*/) override {}
    void FolderEntered(TNativeStringView name) override { FEnteredName.assign(name); }
    void FolderLeft() override {
        FText += ']';
        FDevices.pop_back();
    }

    // A folder's entry opens its array; the read error is known by now, as the format wants it
    // there.
    void FolderRead(const platform::TEntryStatus& status, bool listingFailed) override {
        if (FStop.load(std::memory_order_relaxed)) {
            FHalt.store(true, std::memory_order_relaxed);
        }
        if (FDevices.empty()) {
            // The root's device is written, so no parent's device matches it.
            AppendEntry(FText, FRoot.native(), status, ~status.Identity.Device);
        } else {
            FText += ",\n[";
            AppendEntry(FText, FEnteredName, status, FDevices.back());
            ++FFolders;
        }
        FText += listingFailed ? ",\"read_error\":true}" : "}";
        FDevices.push_back(status.Identity.Device);
        Flush(false);
    }

    void EntryListed(TNativeStringView name, const platform::TEntryStatus& status) override {
        AppendItem(name, status);
        Flush(false);
    }

    // Not entered: what it is now tells how it is written.
    void SubfolderSkipped(TNativeStringView name, const platform::TEntryStatus& status,
                          std::error_code why) override {
        if (status.Kind != platform::TEntryKind::Folder) {
            AppendItem(name, status);
        } else if (why == platform::TPathError::MountPoint ||
                   why == platform::TPathError::MountUnknown) {
            FText += ",\n";
            AppendEntry(FText, name, status, FDevices.back());
            FText += ",\"excluded\":\"otherfs\"}";
        } else {
            FText += ",\n[";
            AppendEntry(FText, name, status, FDevices.back());
            FText += ",\"read_error\":true}]";
        }
    }

private:
    void AppendItem(TNativeStringView name, const platform::TEntryStatus& status) {
        FText += ",\n";
        AppendEntry(FText, name, status, FDevices.back());
        if (status.Kind == platform::TEntryKind::File) {
            ++FFiles;
            FText += '}';
        } else {
            FText += ",\"notreg\":true}";
        }
    }

    void Flush(bool always) {
        if (FText.size() < kFlushSize && !always) {
            return;
        }
        if (!FWriteFailed && !FWrite(FText)) {
            FWriteFailed = true;
            FHalt.store(true, std::memory_order_relaxed);
        }
        FText.clear();
    }

    const std::filesystem::path& FRoot;
    const std::atomic<bool>& FStop;
    std::atomic<bool>& FHalt;
    const TExportWrite& FWrite;
    std::string FText;
    TNativeString FEnteredName;
    // The device of each open folder, to write an entry's only where it changes.
    std::vector<std::uint64_t> FDevices;
    bool FWriteFailed = false;
    std::int64_t FFolders = 0;
    std::int64_t FFiles = 0;
};

} // namespace

TExportResult ExportScan(const std::filesystem::path& root, const std::atomic<bool>& stop,
                         const TExportWrite& write) {
    TExportResult result;
    // Looked at first for the reason to give: the walk only tells that it could not start.
    {
        const auto rootFolder = platform::TOpenFolder::OpenPath(root, result.RootError);
        platform::TEntryStatus rootStatus;
        if (!result.RootError) {
            result.RootError = platform::ReadOpenFolderStatus(rootFolder, rootStatus);
        }
        if (result.RootError) {
            result.Status = TExportResult::TStatus::RootNotEntered;
            return result;
        }
    }
    // Halted by the caller's stop, or by the output refusing a write.
    std::atomic<bool> halt{false};
    TExportSink sink(root, stop, halt, write);
    switch (platform::WalkFolderTree(root, platform::TFileCounting{}, halt, sink,
                                     platform::TWalkDetail::Entries)) {
    case platform::TWalkResult::Finished:
        if (!sink.Finish()) {
            result.Status = TExportResult::TStatus::WriteFailed;
            return result;
        }
        break;
    case platform::TWalkResult::Stopped:
        result.Status = sink.WriteFailed() ? TExportResult::TStatus::WriteFailed
                                           : TExportResult::TStatus::Stopped;
        return result;
    case platform::TWalkResult::RootNotEntered:
        result.Status = TExportResult::TStatus::RootNotEntered;
        result.RootError = platform::TPathError::Changed;
        return result;
    }
    result.Folders = sink.Folders();
    result.Files = sink.Files();
    return result;
}

} // namespace korvane

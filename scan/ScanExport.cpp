#include "scan/ScanExport.h"

#include "base/TextEncoding.h"
#include "common/CommonUtils.h"
#include "platform/FolderStack.h"
#include "platform/OpenFolderStatus.h"
#include "platform/PathErrors.h"

#include <charconv>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

void AppendNameBytes(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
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

class TExporter {
public:
    TExporter(const std::atomic<bool>& stop, const TExportWrite& write)
        : FStop(stop), FWrite(write) {}

    TExportResult Run(const std::filesystem::path& root) {
        TExportResult result;
        auto rootFolder = platform::TOpenFolder::OpenPath(root, result.RootError);
        platform::TEntryStatus rootDetails;
        if (!result.RootError) {
            result.RootError = platform::ReadOpenFolderStatus(rootFolder, rootDetails);
        }
        if (result.RootError) {
            result.Status = TExportResult::TStatus::RootNotEntered;
            return result;
        }
        platform::TFolderStack stack(std::move(rootFolder), root);
        FText = "[1,2,{\"progname\":\"korvane\",\"progver\":\"";
        FText += GetProgramFileVersion();
        FText += "\"";
        AppendNumber(FText, "timestamp", static_cast<std::uint64_t>(std::time(nullptr)));
        FText += "},\n[";
        // The root's device is written, so no parent's device matches it.
        const auto rootDevice = rootDetails.Identity.Device;
        AppendEntry(FText, root.native(), rootDetails, ~rootDevice);
        ListCurrent(stack, rootDevice);

        while (!FFrames.empty()) {
            if (FStop.load(std::memory_order_relaxed)) {
                result.Status = TExportResult::TStatus::Stopped;
                return result;
            }
            if (FWriteFailed || !Flush(false)) {
                result.Status = TExportResult::TStatus::WriteFailed;
                return result;
            }
            auto& frame = FFrames.back();
            if (frame.Next == frame.Subfolders.size() || stack.Current() == nullptr) {
                FText += ']';
                FFrames.pop_back();
                if (!FFrames.empty()) {
                    stack.Leave();
                }
                continue;
            }
            const auto& name = frame.Subfolders[frame.Next++];
            EnterSubfolder(stack, name, frame.Device);
        }
        FText += "]\n";
        if (FWriteFailed || !Flush(true)) {
            result.Status = TExportResult::TStatus::WriteFailed;
            return result;
        }
        result.Folders = FFolders;
        result.Files = FFiles;
        return result;
    }

private:
    struct TFrame {
        std::vector<TNativeString> Subfolders;
        std::size_t Next = 0;
        std::uint64_t Device = 0;
    };

    bool Flush(bool always) {
        if (FText.size() < kFlushSize && !always) {
            return true;
        }
        const bool written = FWrite(FText);
        FText.clear();
        return written;
    }

    void EnterSubfolder(platform::TFolderStack& stack, const TNativeString& name,
                        std::uint64_t device) {
        const auto* parent = stack.Current();
        const auto error = stack.Enter(name, std::nullopt);
        platform::TEntryStatus details;
        if (!error) {
            if (!platform::ReadOpenFolderStatus(*stack.Current(), details)) {
                FText += ",\n[";
                AppendEntry(FText, name, details, device);
                ++FFolders;
                ListCurrent(stack, details.Identity.Device);
                return;
            }
            stack.Leave();
            parent = stack.Current();
        }
        // Not entered: what it is now tells how it is written, if it is there at all.
        if (parent == nullptr || parent->ReadStatus(name, details)) {
            return;
        }
        if (details.Kind != platform::TEntryKind::Folder) {
            AppendItem(name, details, device);
        } else if (error == platform::TPathError::MountPoint ||
                   error == platform::TPathError::MountUnknown) {
            FText += ",\n";
            AppendEntry(FText, name, details, device);
            FText += ",\"excluded\":\"otherfs\"}";
        } else {
            FText += ",\n[";
            AppendEntry(FText, name, details, device);
            FText += ",\"read_error\":true}]";
        }
    }

    void AppendItem(TNativeStringView name, const platform::TEntryStatus& details,
                    std::uint64_t device) {
        FText += ",\n";
        AppendEntry(FText, name, details, device);
        if (details.Kind == platform::TEntryKind::File) {
            ++FFiles;
            FText += '}';
        } else {
            FText += ",\"notreg\":true}";
        }
    }

    // Ends the current folder's entry, with the read error known only once its listing is over,
    // then writes its files and other entries and keeps its subfolders for later. Only the names
    // are held meanwhile, as a scan holds them.
    void ListCurrent(platform::TFolderStack& stack, std::uint64_t device) {
        TFrame frame;
        frame.Device = device;
        FNames.clear();
        FReader.Start(*stack.Current());
        platform::TFolderEntry entry;
        while (FReader.Next(entry)) {
            if (entry.Kind == platform::TEntryKind::Folder) {
                frame.Subfolders.emplace_back(entry.Name);
            } else {
                FNames.append(entry.Name);
                FNames.push_back(TNativeChar{});
            }
        }
        FText += FReader.Error() ? ",\"read_error\":true}" : "}";
        TNativeStringView names(FNames);
        while (!names.empty()) {
            const auto name = names.substr(0, names.find(TNativeChar{}));
            names.remove_prefix(name.size() + 1);
            platform::TEntryStatus details;
            if (!stack.Current()->ReadStatus(name, details) &&
                details.Kind != platform::TEntryKind::Folder) {
                AppendItem(name, details, device);
                if (!Flush(false)) {
                    FWriteFailed = true;
                }
            }
        }
        FFrames.push_back(std::move(frame));
    }

    const std::atomic<bool>& FStop;
    const TExportWrite& FWrite;
    std::string FText;
    TNativeString FNames;
    bool FWriteFailed = false;
    std::vector<TFrame> FFrames;
    platform::TFolderReader FReader;
    std::int64_t FFolders = 0;
    std::int64_t FFiles = 0;
};

} // namespace

TExportResult ExportScan(const std::filesystem::path& root, const std::atomic<bool>& stop,
                         const TExportWrite& write) {
    TExporter exporter(stop, write);
    return exporter.Run(root);
}

} // namespace korvane

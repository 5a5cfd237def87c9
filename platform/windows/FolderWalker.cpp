#include "platform/FolderWalker.h"

#include "platform/FileSystemRedirection.h"
#include "platform/FolderReader.h"
#include "platform/FolderStack.h"
#include "platform/OpenFolderStatus.h"

#include <string>
#include <vector>

namespace korvane::platform {

namespace {

// A folder on the walk's own stack: the recursion depth of a tree is bounded only by the 32,767
// characters of a long path, too deep for a thread's stack.
struct TFrame {
    std::vector<std::wstring> Subfolders;
    std::size_t NextSubfolder = 0;
};

// What the regular files of one folder add up to. By allocated size a file with other names
// counts once per walk, so it goes to the sink by itself.
struct TFolderFiles {
    TFileCounting Counting;
    IFolderWalkSink& Sink;
    std::int64_t CountedBytes = 0;
    std::int64_t FilesSeen = 0;

    void Add(const TEntryStatus& status) {
        ++FilesSeen;
        const std::int64_t size = status.Size(Counting.Measure);
        if (size <= Counting.Limit) {
            return;
        }
        if (status.Links > 1 && Counting.Measure == TSizeMeasure::Allocated) {
            Sink.LinkedFileListed({status.Identity, size});
        } else {
            CountedBytes += size;
        }
    }
};

// Walking with entries: the folder's own status, then a look at each of its other entries, which
// were kept until the listing was over since its outcome goes first.
void ReportEntries(const TOpenFolder& folder, const std::vector<std::wstring>& names,
                   bool listingFailed, TFolderFiles& files) {
    files.Sink.FolderRead(OpenFolderStatusOrIdentity(folder), listingFailed);
    TEntryStatus status;
    for (const std::wstring& name : names) {
        if (folder.ReadStatus(name, status) || status.Kind == TEntryKind::Folder) {
            continue;
        }
        files.Sink.EntryListed(name, status);
        if (status.Kind == TEntryKind::File) {
            files.Add(status);
        }
    }
}

// Lists the current folder: reports its regular files to the sink and keeps its subfolders.
// Links (reparse points) are neither counted nor entered; on Windows a mounted volume is one too.
// The listing gives lengths; the allocation and the number of names take a look at each file.
void ListFolder(const TFolderStack& stack, TFolderReader& reader, TFrame& frame,
                TFileCounting counting, TWalkDetail detail, IFolderWalkSink& sink) {
    TFolderFiles files{counting, sink};
    if (const TOpenFolder* folder = stack.Current()) {
        std::vector<std::wstring> entries;
        reader.Start(*folder);
        TFolderEntry entry;
        while (reader.Next(entry)) {
            if (entry.Kind == TEntryKind::Folder) {
                frame.Subfolders.emplace_back(entry.Name);
            } else if (detail == TWalkDetail::Entries) {
                entries.emplace_back(entry.Name);
            } else if (entry.Kind == TEntryKind::File && counting.Measure == TSizeMeasure::Length) {
                ++files.FilesSeen;
                if (entry.Size > counting.Limit) {
                    files.CountedBytes += entry.Size;
                }
            } else if (entry.Kind == TEntryKind::File) {
                TEntryStatus status;
                if (!folder->ReadStatus(entry.Name, status) && status.Kind == TEntryKind::File) {
                    files.Add(status);
                }
            }
        }
        if (detail == TWalkDetail::Entries) {
            ReportEntries(*folder, entries, static_cast<bool>(reader.Error()), files);
        }
    }
    sink.FilesListed(files.CountedBytes, files.FilesSeen);
}

} // namespace

TWalkResult WalkFolderTree(const std::filesystem::path& root, TFileCounting counting,
                           const std::atomic<bool>& stop, IFolderWalkSink& sink,
                           TWalkDetail detail) {
    const TRedirectionGuard redirection;
    std::error_code error;
    TOpenFolder rootFolder = TOpenFolder::OpenPath(root, error);
    if (error) {
        return TWalkResult::RootNotEntered;
    }
    const auto stopRequested = [&stop] { return stop.load(std::memory_order_relaxed); };
    if (stopRequested()) {
        return TWalkResult::Stopped;
    }
    TFolderStack stack(std::move(rootFolder), root);
    TFolderReader reader;
    std::vector<TFrame> frames(1);
    ListFolder(stack, reader, frames.back(), counting, detail, sink);

    while (!frames.empty()) {
        if (stopRequested()) {
            return TWalkResult::Stopped;
        }
        TFrame& frame = frames.back();
        if (frame.NextSubfolder == frame.Subfolders.size()) {
            frames.pop_back();
            if (!frames.empty()) {
                stack.Leave();
                sink.FolderLeft();
            }
            continue;
        }
        const std::wstring name = std::move(frame.Subfolders[frame.NextSubfolder++]);
        // Swapped for a link or removed since the listing: not entered.
        if (const auto why = stack.Enter(name, std::nullopt)) {
            TEntryStatus status;
            if (detail == TWalkDetail::Entries && stack.Current() != nullptr &&
                !stack.Current()->ReadStatus(name, status)) {
                sink.SubfolderSkipped(name, status, why);
            }
            continue;
        }
        sink.FolderEntered(name);
        frames.emplace_back();
        if (stopRequested()) {
            return TWalkResult::Stopped;
        }
        ListFolder(stack, reader, frames.back(), counting, detail, sink);
    }
    return TWalkResult::Finished;
}

} // namespace korvane::platform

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

// Walking with entries: the folder's own status, then a look at each of its other entries, which
// were kept until the listing was over since its outcome goes first.
void ReportEntries(const TOpenFolder& folder, const std::vector<std::wstring>& names,
                   bool listingFailed, TFileCounting counting, IFolderWalkSink& sink,
                   std::int64_t& countedBytes, std::int64_t& filesSeen) {
    sink.FolderRead(OpenFolderStatusOrIdentity(folder), listingFailed);
    TEntryStatus status;
    for (const std::wstring& name : names) {
        if (folder.ReadStatus(name, status) || status.Kind == TEntryKind::Folder) {
            continue;
        }
        sink.EntryListed(name, status);
        if (status.Kind != TEntryKind::File) {
            continue;
        }
        ++filesSeen;
        const std::int64_t size = status.Size(counting.Measure);
        if (size <= counting.Limit) {
            continue;
        }
        if (status.Links > 1 && counting.Measure == TSizeMeasure::Allocated) {
            sink.LinkedFileListed({status.Identity, size});
        } else {
            countedBytes += size;
        }
    }
}

// Lists the current folder: reports its regular files to the sink and keeps its subfolders.
// Links (reparse points) are neither counted nor entered; on Windows a mounted volume is one too.
// The listing gives lengths; the allocation and the number of names take a look at each file.
void ListFolder(const TFolderStack& stack, TFolderReader& reader, TFrame& frame,
                TFileCounting counting, TWalkDetail detail, IFolderWalkSink& sink) {
    std::int64_t countedBytes = 0;
    std::int64_t filesSeen = 0;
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
                ++filesSeen;
                if (entry.Size > counting.Limit) {
                    countedBytes += entry.Size;
                }
            } else if (entry.Kind == TEntryKind::File) {
                TEntryStatus status;
                if (folder->ReadStatus(entry.Name, status) || status.Kind != TEntryKind::File) {
                    continue;
                }
                ++filesSeen;
                if (status.Allocated <= counting.Limit) {
                    continue;
                }
                if (status.Links > 1) {
                    sink.LinkedFileListed({status.Identity, status.Allocated});
                } else {
                    countedBytes += status.Allocated;
                }
            }
        }
        if (detail == TWalkDetail::Entries) {
            ReportEntries(*folder, entries, static_cast<bool>(reader.Error()), counting, sink,
                          countedBytes, filesSeen);
        }
    }
    sink.FilesListed(countedBytes, filesSeen);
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

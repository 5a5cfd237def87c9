#pragma once

#include "base/NativeString.h"
#include "platform/FolderReader.h"
#include "platform/SizeMeasure.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace korvane::platform {

// Receives one walk, folder by folder. The root is current when the walk starts.
class IFolderWalkSink {
public:
    virtual ~IFolderWalkSink() = default;
    // The files directly in the current folder, reported once per folder before any of its
    // subfolders is entered: how many regular files were seen and the sum of the sizes of those
    // that count, linked files left out when counting by allocated size.
    virtual void FilesListed(std::int64_t countedBytes, std::int64_t filesSeen) = 0;
    // Counting by allocated size, a counted file of the current folder that has other names,
    // reported before the folder's FilesListed, whose count includes it. The sink counts each
    // identity once.
    virtual void LinkedFileListed(const TLinkedFile& file) = 0;
    // Walking with TWalkDetail::Types only, before the current folder's FilesListed: its counted
    // files of one type (their extension, FoldExtension's key), each type once, linked files by
    // allocated size left out.
    virtual void FileTypeListed(TNativeStringView /*extension*/, std::int64_t /*countedBytes*/,
                                std::int64_t /*files*/) {}
    // The walk entered the subfolder `name` of the current folder, which becomes current.
    virtual void FolderEntered(TNativeStringView name) = 0;
    // The current folder is finished; its parent is current again. Not called for the root.
    virtual void FolderLeft() = 0;

    // Walking with TWalkDetail::Entries only, for the current folder, before its FilesListed:
    //
    // Its own status, once its listing is over, and whether that listing failed part way.
    virtual void FolderRead(const TEntryStatus& /*status*/, bool /*listingFailed*/) {}
    // Then each of its entries that is not a folder, as a look at it after the listing found it.
    virtual void EntryListed(TNativeStringView /*name*/, const TEntryStatus& /*status*/) {}
    // Later, in its place among the subfolders, a subfolder that was not entered: why, and what
    // is there now. Nothing is reported of one that vanished.
    virtual void SubfolderSkipped(TNativeStringView /*name*/, const TEntryStatus& /*status*/,
                                  std::error_code /*why*/) {}
};

// What a walk tells of each folder: the sums of its files, also their sums by type, or also every
// entry by itself.
enum class TWalkDetail : std::uint8_t { Sums, Types, Entries };

enum class TWalkResult : std::uint8_t {
    Finished,
    // The stop flag was seen; the sink's folders were left where they were.
    Stopped,
    // The root does not exist, is not a folder, is a link, or cannot be opened.
    RootNotEntered,
};

// Walks the folder tree under root depth-first: a folder's files first, then each subfolder in
// the order the file system lists them, each finished before the next. Only regular files count.
// Never follows a link (on Windows any reparse point, a junction too), at the root or below, and
// never enters another file system (volume) than the root's. A folder that cannot be opened or
// listed, or that vanishes, contributes nothing. Depth and path length are unlimited. The stop flag
// is checked before each folder, after each folder's file listing and before each subfolder.
TWalkResult WalkFolderTree(const std::filesystem::path& root, TFileCounting counting,
                           const std::atomic<bool>& stop, IFolderWalkSink& sink,
                           TWalkDetail detail = TWalkDetail::Sums);

} // namespace korvane::platform

#pragma once

#include "base/NativeString.h"
#include "platform/FolderStack.h"
#include "platform/ItemDeletion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane::platform {

// The complete listing of a collected folder, taken before its first file is deleted: every
// entry of every folder below it, in the order the file system gave them, flat so that no depth
// needs recursion to build, walk or free it.
struct TFolderTreeListing {
    static constexpr std::size_t kFile = SIZE_MAX;        // removed as it is: a file, a link, ...
    static constexpr std::size_t kSkipped = SIZE_MAX - 1; // a folder that is not entered

    struct TFolder {
        TItemIdentity Identity;
        std::size_t FirstEntry = 0;
        std::size_t EntryCount = 0;
        // Every entry of the folder was read; a folder read only in part never counts as emptied.
        bool Complete = true;
    };
    struct TEntry {
        std::size_t NameOffset = 0;
        std::size_t NameLength = 0;
        // The entry's folder in Folders, or kFile or kSkipped.
        std::size_t Folder = kFile;
    };

    std::vector<TFolder> Folders; // the collected folder first
    std::vector<TEntry> Entries;
    std::vector<TNativeChar> Names;

    TNativeStringView NameOf(const TEntry& entry) const {
        return {Names.data() + entry.NameOffset, entry.NameLength};
    }
};

// Lists the current folder of the stack and every folder below it that the folder reader opens;
// the stack ends where it began. A subfolder that cannot be listed, a mount point among them, is
// told to the sink as one failure and left out.
TFolderTreeListing ListFolderTree(TFolderStack& stack, IDeletionSink& sink);

} // namespace korvane::platform

#pragma once

#include "common/NativeString.h"
#include "platform/ItemDeletion.h"

#include <memory>
#include <vector>

// The complete listing of a collected folder, taken before its first file is deleted; both
// deletion backends walk it again to delete.
namespace korvane::platform {

struct TListedFolder;

// One entry of a listed folder, in the order the file system returned it: a file (anything that is
// not a real folder, links included) or a subfolder with its own listing. An empty name marks an
// entry that is passed over.
struct TListedEntry {
    TNativeString Name;
    std::unique_ptr<TListedFolder> Folder;
};

struct TListedFolder {
    TItemIdentity Identity;
    std::vector<TListedEntry> Entries;
};

// Reports every file of the listing as tried and failed: its folder changed since it was listed.
void CountAsFailed(const TListedFolder& folder, IDeletionSink& sink);

} // namespace korvane::platform

#pragma once

#include "base/NativeString.h"
#include "platform/FolderReader.h"
#include "platform/ItemIdentity.h"

#include <cstdint>
#include <system_error>

namespace korvane::platform {

// What a saved scan records of one entry beside its name.
struct TEntryDetails {
    TEntryKind Kind = TEntryKind::Other;
    std::int64_t Size = 0;
    // The bytes the entry occupies on its volume (blocks, not the length of its data).
    std::int64_t AllocatedSize = 0;
    TItemIdentity Identity;
    // Names the object has; above 1 for a file with hard links.
    std::uint64_t Links = 1;
};

// The details of the entry `name` of an open folder, its last component not followed.
std::error_code ReadEntryDetails(const TOpenFolder& folder, TNativeStringView name,
                                 TEntryDetails& details);
// The details of an open folder itself.
std::error_code ReadFolderDetails(const TOpenFolder& folder, TEntryDetails& details);

} // namespace korvane::platform

#pragma once

#include "platform/FolderReader.h"

#include <system_error>

namespace korvane::platform {

// The status of an open folder itself, as ReadStatus tells that of an entry in it.
std::error_code ReadOpenFolderStatus(const TOpenFolder& folder, TEntryStatus& status);

// The status of an open folder, or where even that fails, what opening it told: its identity.
inline TEntryStatus OpenFolderStatusOrIdentity(const TOpenFolder& folder) {
    TEntryStatus status;
    if (ReadOpenFolderStatus(folder, status)) {
        status = TEntryStatus{};
        status.Kind = TEntryKind::Folder;
        status.Identity = folder.Identity();
    }
    return status;
}

} // namespace korvane::platform

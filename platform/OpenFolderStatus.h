#pragma once

#include "platform/FolderReader.h"

#include <system_error>

namespace korvane::platform {

// The status of an open folder itself, as ReadStatus tells that of an entry in it.
std::error_code ReadOpenFolderStatus(const TOpenFolder& folder, TEntryStatus& status);

} // namespace korvane::platform

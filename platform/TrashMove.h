#pragma once

#include "base/NativeString.h"
#include "platform/FolderReader.h"
#include "platform/ItemTrash.h"

#include <filesystem>

namespace korvane::platform {

// The system's half of TrashCollectedItem, once the path and the identity are checked: moves the
// entry `name` of the open `parent` (the item at `item`, of `status`) to the trash. `folder` is
// the item opened as a folder by the folder reader's rules when it is one, else not open.
TTrashResult MoveEntryToTrash(const TOpenFolder& parent, TNativeStringView name, TOpenFolder folder,
                              const std::filesystem::path& item, const TEntryStatus& status);

} // namespace korvane::platform

#pragma once

#include "base/DateTime.h"

#include <string>
#include <string_view>

// The text of a freedesktop.org ".trashinfo" file, which tells where a trashed item came from
// and when it went, so that any desktop's trash can list and restore it.
namespace korvane::platform {

// The path's bytes as the file's Path= key wants them: every byte but letters, digits, "/" and
// "-._~" as %XX, so that newlines and names that are not UTF-8 survive the line-based format.
std::string PercentEncodePath(std::string_view path);

// The whole file for an item at `path` (absolute for the home trash, relative to the drive's top
// folder for a drive's own trash) trashed at `deleted`, local time to the second.
std::string TrashInfoText(std::string_view path, TLocalTime deleted);

} // namespace korvane::platform

#pragma once

#include "base/DateTime.h"

#include <filesystem>
#include <optional>

namespace korvane::platform {

// When the file was created, in local time; without following a link. Where the file system keeps
// no creation time, the oldest of the times it does keep. Empty when the file cannot be queried.
std::optional<TLocalTime> FileCreationTime(const std::filesystem::path& path);

} // namespace korvane::platform

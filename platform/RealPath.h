#pragma once

#include <filesystem>
#include <system_error>

namespace korvane::platform {

// The absolute path of the object a path names as the system reaches it, the way `cd` would:
// links on the way resolved (POSIX: "link/.." is the parent of the link's target) and "." and
// ".." gone. The last component is not followed, so a link there stays a link. Fails when a
// folder on the way cannot be reached.
std::filesystem::path RealPath(const std::filesystem::path& path, std::error_code& error);

} // namespace korvane::platform

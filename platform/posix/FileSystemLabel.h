#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The label of a file system where udev's database does not give it (containers, minimal systems
// without udev).
namespace korvane::platform {

// Asks the file system mounted there for its label (ext4, btrfs, xfs; Linux 4.18, no privileges
// needed); empty when it has none or cannot tell.
std::string ReadFileSystemLabel(const std::string& mountPoint);

// The label of the /dev/disk/by-label link under the root ("/" on a live system) that leads to
// the block device of this kernel name ("sdb1"), with udev's "\x20" escapes undone; empty when
// no link leads there.
std::string LinkedLabel(const std::filesystem::path& root, std::string_view deviceName);

} // namespace korvane::platform

#pragma once

#include "platform/DiskKind.h"

#include <filesystem>

namespace korvane::platform {

// The kind of the disk that holds the block device major:minor, as the kernel describes it in
// sysDevBlock (/sys/dev/block): a partition's disk, that disk's queue/rotational flag.
TDiskKind BlockDeviceKind(const std::filesystem::path& sysDevBlock, unsigned major, unsigned minor);

} // namespace korvane::platform

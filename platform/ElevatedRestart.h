#pragma once

#include <cstdint>
#include <filesystem>

// Where only an elevated process may read a volume's master file table (Windows), the program
// may start itself again elevated so that its scans of local NTFS volumes read the table. Linux
// reads a volume's bytes by the device's permissions, which a restart does not change: nothing
// is offered there.
namespace korvane::platform {

// True when this process is not elevated and `folder` lies on a local NTFS volume, whose table
// it would read if it were. Always false outside Windows.
bool ElevationSpeedsUpScanOf(const std::filesystem::path& folder);

enum class TElevatedStart : std::uint8_t {
    // The elevated program runs: this one should end.
    Started,
    // The user declined the system's prompt; nothing changed.
    Declined,
    // It could not be started, or this system has no such start.
    Failed,
};

// Starts this program again, elevated, with its own path and arguments, once the user agrees to
// the system's prompt.
TElevatedStart RestartElevated();

} // namespace korvane::platform

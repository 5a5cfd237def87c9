#pragma once

#include <string>
#include <system_error>

// Why a path was refused or an entry left alone, beside the system's own error codes.
namespace korvane::platform {

enum class TPathError {
    DotComponent = 1, // the path has a "." or ".." component
    ThroughLink,      // a link is on the way to the item, or is where a folder was listed
    MountPoint,       // a mount point, or a folder on another file system
    FileSystemRoot,   // the root of a file system or a drive
    Changed,          // the path names another object than the one listed or collected
    NotAFolder,       // a folder was expected
    NotARegularFile,  // a file was expected, and a pipe, device or folder found
    MountUnknown,     // the system tells no way whether the folder is a mount point
    HoldsMountPoint,  // a folder to be moved whole has a mount point somewhere inside
    NoTrash,          // the item's drive has no trash that it can be moved into
    TrashNotOwned,    // the drive's trash folder is a link or belongs to someone else
};

const std::error_category& PathErrorCategory();

inline std::error_code make_error_code(TPathError error) {
    return {static_cast<int>(error), PathErrorCategory()};
}

// The reason an error code stands for, as one line of English text; the system's own wording for
// the system's errors.
std::string ErrorText(const std::error_code& error);

} // namespace korvane::platform

template <>
struct std::is_error_code_enum<korvane::platform::TPathError> : std::true_type {};

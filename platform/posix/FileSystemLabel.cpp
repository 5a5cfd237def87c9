/*
 * Finds a file system's label two ways: by asking the mounted file system through an ioctl, or by
 * finding which by-label link under a root folder resolves to a block device name and undoing the
 * escapes in that link's name. Both return an empty string when nothing is found.
 */
#include "platform/posix/FileSystemLabel.h"

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace korvane::platform {

namespace fs = std::filesystem;

namespace {

// Assumes c is a hex digit, which the caller checks: 'B' is lowered to 'b' and gives 'b' - 'a' +
// 10 = 11.
int HexValue(char c) {
    return std::isdigit(static_cast<unsigned char>(c))
               ? c - '0'
               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// udev writes a blank of a label as "\x20" in the link's name, and so any byte it must not keep.
std::string UnescapeLinkName(std::string_view name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Needs all three characters after the backslash, so a name ending in "\x2" is kept as it
        // stands. For example, "a\x2fb" gives the byte 2 * 16 + 15 = 47 between 'a' and 'b'.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            text += static_cast<char>(HexValue(name[i + 2]) * 16 + HexValue(name[i + 3]));
            // Together with the loop's ++i, this skips the four characters of the escape.
            i += 3;
        } else {
            text += name[i];
        }
    }
    return text;
}

} // namespace

std::string ReadFileSystemLabel(const std::string& mountPoint) {
#ifdef FS_IOC_GETFSLABEL
    // The ioctl needs an open descriptor on the mounted folder itself.
    const int folder = ::open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return {};
    }
    char label[FSLABEL_MAX] = {};
    const int result = ::ioctl(folder, FS_IOC_GETFSLABEL, label);
    ::close(folder);
    // strnlen is bounded by the buffer, so a label that fills all FSLABEL_MAX bytes without a NUL
    // is still read safely.
    return result == 0 ? std::string(label, ::strnlen(label, sizeof label)) : std::string();
#else
    // Built against headers without this ioctl, no label is ever read this way.
    return {};
#endif
}

std::string LinkedLabel(const fs::path& root, std::string_view deviceName) {
    // A link whose target cannot be read gives an empty file name, which would match an empty
    // device name.
    if (deviceName.empty()) {
        return {};
    }
    std::error_code error;
    // If the folder cannot be opened, error is set and the loop runs no times.
    for (const auto& link : fs::directory_iterator(root / "dev/disk/by-label", error)) {
        std::error_code ignored;
        // Only the last part of the link's target is compared, so "../../sdb1" matches "sdb1".
        if (fs::read_symlink(link.path(), ignored).filename() == deviceName) {
            return UnescapeLinkName(link.path().filename().string());
        }
    }
    return {};
}

} // namespace korvane::platform

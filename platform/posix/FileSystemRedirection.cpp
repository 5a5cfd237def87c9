#include "platform/FileSystemRedirection.h"

#include <sys/stat.h>

namespace korvane::platform {

void DisableRedirection() {}

void RestoreRedirection() {}

bool IsReparsePoint(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace korvane::platform

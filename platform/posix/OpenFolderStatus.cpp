/*
 * Fills an entry status from fstat on an already open folder's descriptor, so the facts belong to
 * the object opened and not to whatever a path names now; on failure it returns errno and leaves
 * `status` untouched.
 */
#include "platform/OpenFolderStatus.h"

#include <cerrno>
#include <sys/stat.h>

namespace korvane::platform {

std::error_code ReadOpenFolderStatus(const TOpenFolder& folder, TEntryStatus& status) {
    struct stat facts {};
    if (::fstat(folder.Descriptor(), &facts) != 0) {
        return {errno, std::system_category()};
    }
    status.Kind = S_ISDIR(facts.st_mode) ? TEntryKind::Folder : TEntryKind::Other;
    status.Length = static_cast<std::int64_t>(facts.st_size);
    // st_blocks counts 512-byte units whatever the file system's block size.
    status.Allocated = static_cast<std::int64_t>(facts.st_blocks) * 512;
    status.Links = static_cast<std::uint64_t>(facts.st_nlink);
    status.Identity = {static_cast<std::uint64_t>(facts.st_dev),
                       static_cast<std::uint64_t>(facts.st_ino)};
    return {};
}

} // namespace korvane::platform

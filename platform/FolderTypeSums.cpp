/*
 * Sums bytes and file counts per folded extension.
 */
#include "platform/FolderTypeSums.h"

#include "platform/FileExtension.h"

namespace korvane::platform {

void TFolderTypeSums::Add(TNativeStringView name, std::int64_t bytes) {
    FKey.assign(ExtensionOf(name));
    FoldExtension(FKey);
    // Looked up by view, so a known type needs no new key; only a new one copies FKey.
    auto sums = FSums.find(TNativeStringView(FKey));
    if (sums == FSums.end()) {
        sums = FSums.emplace(FKey, TSums{}).first;
    }
    sums->second.Bytes += bytes;
    sums->second.Files += 1;
}

} // namespace korvane::platform

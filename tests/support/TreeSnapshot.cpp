/*
 * Records a folder's whole tree as a map from relative path to kind and contents. Two snapshots
 * therefore compare equal only when nothing in the tree changed.
 */
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace korvane::testing {

TTreeSnapshot SnapshotTree(const fs::path& root, const std::vector<std::string>& leftOut) {
    TTreeSnapshot snapshot;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // generic_string uses forward slashes, so keys and leftOut entries are written alike on
        // every platform.
        const auto relative = fs::relative(it->path(), root).generic_string();
        const auto status = it->symlink_status();
        if (fs::is_symlink(status)) {
            snapshot[relative] = "link " + fs::read_symlink(it->path()).generic_string();
        } else if (fs::is_directory(status)) {
            snapshot[relative] = "folder";
            // A left-out folder is still recorded; only its contents are not.
            if (std::find(leftOut.begin(), leftOut.end(), relative) != leftOut.end()) {
                it.disable_recursion_pending();
            }
        } else if (fs::is_regular_file(status)) {
            std::ifstream file(it->path(), std::ios::binary);
            snapshot[relative] = "file " + std::string(std::istreambuf_iterator<char>(file), {});
        } else {
            snapshot[relative] = "other";
        }
    }
    return snapshot;
}

} // namespace korvane::testing

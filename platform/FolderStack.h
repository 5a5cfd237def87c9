#pragma once

#include "platform/FolderReader.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace korvane::platform {

// Folders kept open at once by a walk down a tree. Deeper in, the oldest ancestors are closed and
// opened again when the walk comes back up, so no depth runs into the descriptor limit.
inline constexpr std::size_t kMaxOpenFolders = 64;

// The folders from a root down to the current one, each opened from its parent by the folder
// reader's rules and known by its identity. An ancestor closed to stay under the bound is opened
// again, when the walk comes back to it, only if it is still the same folder; otherwise it is
// lost and the walk goes on without it.
class TFolderStack {
public:
    TFolderStack(TOpenFolder root, std::filesystem::path rootPath);

    // Opens the subfolder `name` of the current folder, which it then replaces as current. With
    // `expected` given the subfolder must have that identity (TPathError::Changed otherwise).
    std::error_code Enter(TNativeStringView name, const std::optional<TItemIdentity>& expected);
    // Makes the parent current again. False when it could not be opened again as itself: it is
    // then current but lost.
    bool Leave();

    // The current folder; null when it is lost.
    const TOpenFolder* Current() const;
    std::size_t Depth() const { return FFrames.size() - 1; }
    // The path of the entry `name` of the current folder, for messages.
    std::filesystem::path PathOf(TNativeStringView name) const;
    std::filesystem::path CurrentPath() const;

private:
    struct TFrame {
        TOpenFolder Folder;
        TItemIdentity Identity;
        TNativeString Name;
        bool Lost = false;
    };

    void KeepUnderBound();
    bool Reopen(std::size_t index);

    std::vector<TFrame> FFrames;
    std::filesystem::path FRootPath;
    std::size_t FOpenCount = 1;
    // Every frame in [1, FCloseCursor) is closed.
    std::size_t FCloseCursor = 1;
};

} // namespace korvane::platform

/*
 * Keeps the chain of open folders from a root (frame 0) down to the current one, each frame with
 * its identity and name. Enter opens the next level from the current folder, and KeepUnderBound
 * then closes the oldest frames between root and top while the count exceeds kMaxOpenFolders.
 * Leave pops the top and has Reopen restore a closed parent, through its child's ".." or by name,
 * only if its identity still matches; a frame that cannot be restored is marked lost, and nothing
 * can be entered below it.
 */
#include "platform/FolderStack.h"

#include "platform/PathErrors.h"

#include <algorithm>
#include <utility>

namespace korvane::platform {

TFolderStack::TFolderStack(TOpenFolder root, std::filesystem::path rootPath)
    : FRootPath(std::move(rootPath)) {
    const auto identity = root.Identity();
    // The root frame has no name, so CurrentPath starts from rootPath; FOpenCount starts at 1 for
    // this frame.
    FFrames.push_back(TFrame{std::move(root), identity, {}, false});
}

std::error_code TFolderStack::Enter(TNativeStringView name,
                                    const std::optional<TItemIdentity>& expected) {
    const TOpenFolder* current = Current();
    if (current == nullptr) {
        return TPathError::Changed;
    }
    std::error_code error;
    TOpenFolder child = current->OpenSubfolder(name, error);
    if (error) {
        return error;
    }
    // A mismatch drops the child, so it is not kept open, and leaves the stack as it was.
    if (expected && child.Identity() != *expected) {
        return TPathError::Changed;
    }
    const auto identity = child.Identity();
    FFrames.push_back(TFrame{std::move(child), identity, TNativeString(name), false});
    ++FOpenCount;
    KeepUnderBound();
    return {};
}

bool TFolderStack::Leave() {
    if (FFrames.size() <= 1) {
        return true;
    }
    const std::size_t parent = FFrames.size() - 2;
    // A lost parent is not tried again, and an open one needs no reopening.
    const bool ok = FFrames[parent].Lost || FFrames[parent].Folder.IsOpen() || Reopen(parent);
    if (FFrames.back().Folder.IsOpen()) {
        --FOpenCount;
    }
    FFrames.pop_back();
    // The new top is open again, so the closed range may not reach it. For example, with three
    // frames left the cursor is clamped to at most 2; with only the root left it stays at 1.
    FCloseCursor = std::min(FCloseCursor, std::max<std::size_t>(1, FFrames.size() - 1));
    return ok && !FFrames.back().Lost;
}

const TOpenFolder* TFolderStack::Current() const {
    const TFrame& frame = FFrames.back();
    return frame.Lost || !frame.Folder.IsOpen() ? nullptr : &frame.Folder;
}

std::filesystem::path TFolderStack::CurrentPath() const {
    std::filesystem::path path = FRootPath;
    for (std::size_t i = 1; i < FFrames.size(); ++i) {
        path /= FFrames[i].Name;
    }
    return path;
}

std::filesystem::path TFolderStack::PathOf(TNativeStringView name) const {
    return CurrentPath() / TNativeString(name);
}

void TFolderStack::KeepUnderBound() {
    // The root and the current folder stay open; the oldest others close first.
    while (FOpenCount > kMaxOpenFolders) {
        // Steps past frames that are already closed. The top is never closed, so once every frame
        // between root and top is closed, the count may stay above the bound.
        while (FCloseCursor + 1 < FFrames.size() && !FFrames[FCloseCursor].Folder.IsOpen()) {
            ++FCloseCursor;
        }
        if (FCloseCursor + 1 >= FFrames.size()) {
            return;
        }
        FFrames[FCloseCursor++].Folder = TOpenFolder();
        --FOpenCount;
    }
}

// Opens a closed ancestor again: from the child just above it through "..", else down from the
// nearest open ancestor by name; either way it must still be the folder it was.
bool TFolderStack::Reopen(std::size_t index) {
    // Once this frame is open again, the closed range has to end at or before it.
    FCloseCursor = std::min(FCloseCursor, std::max<std::size_t>(1, index));
    std::error_code error;
    if (index + 1 < FFrames.size() && FFrames[index + 1].Folder.IsOpen()) {
        TOpenFolder parent = FFrames[index + 1].Folder.OpenParent(error);
        if (!error && parent.Identity() == FFrames[index].Identity) {
            FFrames[index].Folder = std::move(parent);
            ++FOpenCount;
            return true;
        }
    }
    // Frame 0 ends the search, since the root is never closed for the bound.
    std::size_t open = index;
    while (open > 0 && !FFrames[open].Folder.IsOpen()) {
        --open;
    }
    for (std::size_t i = open + 1; i <= index; ++i) {
        TFrame& frame = FFrames[i];
        // Once one level is lost, each level below it is lost too.
        if (!FFrames[i - 1].Folder.IsOpen() || FFrames[i - 1].Lost) {
            frame.Lost = true;
            continue;
        }
        TOpenFolder folder = FFrames[i - 1].Folder.OpenSubfolder(frame.Name, error);
        if (error || folder.Identity() != frame.Identity) {
            frame.Lost = true;
            continue;
        }
        frame.Folder = std::move(folder);
        ++FOpenCount;
    }
    // Ancestors opened on the way down are closed again to keep the bound.
    for (std::size_t i = open + 1; i < index; ++i) {
        if (FFrames[i].Folder.IsOpen()) {
            FFrames[i].Folder = TOpenFolder();
            --FOpenCount;
        }
    }
    return !FFrames[index].Lost;
}

} // namespace korvane::platform

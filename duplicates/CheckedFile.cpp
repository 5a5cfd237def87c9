/*
 * Opens a listed candidate and decides whether it is still the file expected, fills buffers from
 * it, and after a whole read checks that it did not change. OpenChecked starts every read of a
 * candidate, ReadFull fills each chunk or block, and CheckUnchanged compares the state once all
 * bytes are read with the state at opening. Changed means the path no longer names the listed file
 * as it was; Unreadable means it does, but opening or reading failed.
 */
#include "duplicates/CheckedFile.h"

#include "platform/ItemIdentity.h"
#include "platform/PathErrors.h"

#include <system_error>

namespace korvane {

TReadOutcome OpenChecked(const TReadContext& context, const TNativeString& path,
                         const platform::TFileState& expected, bool sameTime,
                         platform::TFileContent& file, const platform::TOpenFolder* folder) {
    // The hook sees every path before the open, even one that then fails.
    if (context.OpenHook) {
        context.OpenHook(path);
    }
    std::error_code error;
    if (folder != nullptr && folder->IsOpen()) {
        const auto folderPart = FolderOf(path);
        // The name is what follows the folder part and its separator: for "a/b/c.txt" the folder
        // part "a/b" has size 3, so substr(4) gives "c.txt".
        file = platform::TFileContent::OpenIn(
            *folder, TNativeStringView(path).substr(folderPart.size() + 1), error);
    } else {
        file = platform::TFileContent::Open(path, error);
    }
    // A link on the way or an object that is not a regular file is no longer the file listed.
    if (error == platform::TPathError::ThroughLink ||
        error == platform::TPathError::NotARegularFile) {
        return TReadOutcome::Changed;
    }
    if (error) {
        // A file that is gone or is another object now has changed; only the file listed, still
        // there, is unreadable.
        const auto identity = platform::ReadItemIdentity(path);
        // An identity that cannot be read, or one that differs, counts as Changed.
        return identity && *identity == expected.Identity ? TReadOutcome::Unreadable
                                                          : TReadOutcome::Changed;
    }
    const auto& state = file.State();
    // The time is only compared when sameTime is set.
    if (state.Identity != expected.Identity || state.Length != expected.Length ||
        (sameTime && state.Modified != expected.Modified)) {
        return TReadOutcome::Changed;
    }
    return TReadOutcome::Read;
}

TNativeStringView FolderOf(const TNativeString& path) {
    const auto end = path.rfind(std::filesystem::path::preferred_separator);
    // With no separator the folder part is empty; "a/b/c" gives "a/b".
    return TNativeStringView(path).substr(0, end == TNativeString::npos ? 0 : end);
}

std::int64_t ReadFull(platform::TFileContent& file, char* buffer, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        std::error_code error;
        const auto done = file.Read(buffer + filled, size - filled, error);
        if (error) {
            return -1;
        }
        // End of file: the short count returned is what callers take as Changed.
        if (done == 0) {
            break;
        }
        filled += done;
    }
    return static_cast<std::int64_t>(filled);
}

TReadOutcome CheckUnchanged(const platform::TFileContent& file, std::int64_t length) {
    platform::TFileState now;
    // A true result is taken as failure to read the state.
    if (file.ReadState(now)) {
        return TReadOutcome::Unreadable;
    }
    // Comparing with the state at opening catches a change made during reading.
    return now == file.State() && now.Length == length ? TReadOutcome::Read : TReadOutcome::Changed;
}

} // namespace korvane

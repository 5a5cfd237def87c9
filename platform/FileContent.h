#pragma once

#include "base/NativeString.h"
#include "platform/FolderReader.h"
#include "platform/ItemIdentity.h"

#include <cstddef>
#include <cstdint>
#include <system_error>

namespace korvane::platform {

// What tells one state of a file from another without reading it: the object, its length and the
// time its content last changed (in the system's own units).
struct TFileState {
    TItemIdentity Identity;
    std::int64_t Length = 0;
    std::int64_t Modified = 0;
    bool operator==(const TFileState&) const = default;
};

// A state's modification time as milliseconds since 1970-01-01 UTC, for showing it.
std::int64_t ModifiedMilliseconds(const TFileState& state);

// A regular file open for reading its content, for comparing files. The last component of the
// path is never followed (a link there is refused) and nothing that is not a regular file is read;
// whoever opens it compares State() with what was listed, so a path that now names another object
// is noticed before its bytes count.
class TFileContent {
public:
    TFileContent() = default;
    ~TFileContent();
    TFileContent(TFileContent&& other) noexcept;
    TFileContent& operator=(TFileContent&& other) noexcept;
    TFileContent(const TFileContent&) = delete;
    TFileContent& operator=(const TFileContent&) = delete;

    // Empty, with the system's reason, TPathError::ThroughLink or TPathError::NotARegularFile,
    // when the path cannot be opened as a regular file. The path is a native string: searches
    // keep many paths, and as text they take a fraction of what path objects take.
    static TFileContent Open(const TNativeString& path, std::error_code& error);
    // Opens the entry `name` of an open folder as Open opens a path, without looking the folder's
    // path up again: for many files of one folder.
    static TFileContent OpenIn(const TOpenFolder& folder, TNativeStringView name,
                               std::error_code& error);

    bool IsOpen() const;
    // The state when it was opened.
    const TFileState& State() const { return FState; }
    // The state now, to tell whether the file changed while it was read.
    std::error_code ReadState(TFileState& state) const;
    // Up to `capacity` bytes from where the last read ended; 0 at the end or on an error, which
    // `error` then holds.
    std::size_t Read(char* buffer, std::size_t capacity, std::error_code& error);

private:
    void Close();

#if defined(_WIN32)
    void* FHandle = nullptr;
#else
    // `path` relative to the folder descriptor, or AT_FDCWD.
    static TFileContent OpenAt(int folder, const char* path, std::error_code& error);

    int FFd = -1;
#endif
    TFileState FState;
};

} // namespace korvane::platform

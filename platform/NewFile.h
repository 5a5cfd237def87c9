#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace korvane::platform {

// A file written whole before it takes its final name. It is created new, exclusively and without
// following a link, so nothing found under its name (a link planted there least of all) is ever
// written through; until it is moved over its target it is removed with the object, and the
// target keeps what it held.
class TNewFile {
public:
    TNewFile() = default;
    ~TNewFile();
    TNewFile(TNewFile&& other) noexcept;
    TNewFile& operator=(TNewFile&& other) noexcept;
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    // Removes whatever lies under `path` but a folder, then creates the file there. Empty, with
    // the system's reason, when it cannot.
    static TNewFile CreateReplacing(const std::filesystem::path& path, std::error_code& error);
    // Creates the file under an unused name of its own in the folder of `target`, so that it can
    // be moved over `target` in one step; it takes the permissions of a file it will replace.
    static TNewFile CreateBeside(const std::filesystem::path& target, std::error_code& error);

    bool IsOpen() const;
    const std::filesystem::path& Path() const { return FPath; }
    // Writes all of `data` at the end of what was written.
    void Write(std::string_view data, std::error_code& error);
    // Hands over the file's bytes as they lie on disk now, from the start, a piece at a time:
    // what is checked is what will be moved, whoever else wrote to it.
    void ReadBack(const std::function<void(std::string_view piece)>& piece, std::error_code& error);
    // Puts the file on disk, closes it and moves it over `target` in one step; it is no longer
    // removed afterwards. Fails, leaving `target` as it was, when the file's name no longer
    // leads to the file written.
    void MoveTo(const std::filesystem::path& target, std::error_code& error);

private:
    void Discard();

    std::filesystem::path FPath;
#if defined(_WIN32)
    void* FHandle = nullptr;
#else
    int FFd = -1;
#endif
};

// Opens an existing file that is not a regular file (a pipe, a terminal, a device) for writing,
// without waiting for a reader: a pipe that nobody reads fails at once with the system's reason.
// Null, with `error` clear, when `path` names a regular file or nothing: such a file is written as
// a TNewFile and moved in place.
std::FILE* OpenSpecialFileForWriting(const std::filesystem::path& path, std::error_code& error);

} // namespace korvane::platform

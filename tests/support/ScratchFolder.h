#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::testing {

// A folder of its own under the system's temporary folder, removed with everything in it when the
// object goes. Tests create, move and delete files only in here.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }

    // Creates a file of the given size (sparse where the file system allows) and its folders.
    std::filesystem::path MakeFile(const std::filesystem::path& relative, std::uintmax_t size = 0);
    std::filesystem::path MakeFolder(const std::filesystem::path& relative);

private:
    std::filesystem::path FPath;
};

// A file's bytes as they are; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

} // namespace korvane::testing

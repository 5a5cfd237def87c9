/*
 * Gives a test a fresh folder under the system's temporary folder and removes it with its contents
 * when the object goes. Owner rights are restored first, so read-only subfolders a test left do
 * not stop the removal. MakeFolder and MakeFile create paths inside it together with any missing
 * parents.
 */
#include "support/ScratchFolder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace korvane::testing {

namespace {

// Read-only folders left behind by a test must not stop the clean-up.
void MakeWritable(const fs::path& root) {
    std::error_code error;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    // Adds owner rights to every subfolder, skipping links, so remove_all may delete their
    // entries. The walk stops at the first error.
    for (auto it = fs::recursive_directory_iterator(
             root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
}

} // namespace

ScratchFolder::ScratchFolder() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Each name joins a steady-clock stamp with a process-wide counter, so folders made in one
    // program differ in the counter. create_directory returns false for a name already taken, and
    // after 100 such names the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto name = "korvane-test-" + std::to_string(stamp) + "-" +
                          std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
        FPath = fs::temp_directory_path() / name;
        if (fs::create_directory(FPath)) {
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    MakeWritable(FPath);
    fs::remove_all(FPath, error);
}

fs::path ScratchFolder::MakeFolder(const fs::path& relative) {
    const auto path = FPath / relative;
    fs::create_directories(path);
    return path;
}

fs::path ScratchFolder::MakeFile(const fs::path& relative, std::uintmax_t size) {
    const auto path = FPath / relative;
    fs::create_directories(path.parent_path());
    // Creates or truncates the file so it is empty; resize_file then extends it to size.
    std::ofstream(path, std::ios::binary).close();
    if (size > 0) {
        fs::resize_file(path, size);
    }
    return path;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace korvane::testing

#include "platform/ShellActions.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace korvane {

namespace {

namespace fs = std::filesystem;

// The full name of a program found in PATH, empty when there is none.
fs::path FindProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const auto end = folders.find(':');
        const auto folder = folders.substr(0, end);
        if (!folder.empty()) {
            const auto candidate = fs::path(folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        folders.remove_prefix(end + 1);
    }
    return {};
}

// Starts the program with the arguments, without a shell, and reaps it in the background.
bool Spawn(const fs::path& program, const std::vector<std::string>& arguments) {
    if (program.empty()) {
        return false;
    }
    std::vector<char*> argv;
    std::string programText = program.string();
    argv.push_back(programText.data());
    std::vector<std::string> copies(arguments);
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::string WithoutLongPathPrefix(const std::string& path) {
    for (std::string_view prefix : {"\\\\?\\UNC\\", "\\\\?\\"}) {
        if (path.starts_with(prefix)) {
            return path.substr(prefix.size());
        }
    }
    return path;
}

} // namespace

bool OpenWithFallback(const fs::path& path) {
    if (path.empty()) {
        return false;
    }
    return Spawn(FindProgram("xdg-open"), {WithoutLongPathPrefix(path.string())});
}

bool OpenUrl(const std::string& url) {
    if (url.empty()) {
        return false;
    }
    return Spawn(FindProgram("xdg-open"), {url});
}

bool StartDiskUtility() {
    return Spawn(FindProgram("gnome-disks"), {});
}

} // namespace korvane

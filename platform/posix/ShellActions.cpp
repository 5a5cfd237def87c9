#include "platform/ShellActions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace korvane::platform {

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

// "file://" address of an absolute path, every byte outside the unreserved set percent-encoded.
std::string FileUri(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : fs::absolute(path).lexically_normal().string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// Asks the desktop's file manager over the session bus; the call is short and fails at once
// where no file manager owns the name.
bool CallFileManager(const char* method, const fs::path& path) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return false;
    }
    sd_bus_set_method_call_timeout(bus, 2'000'000);
    const auto uri = FileUri(path);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result = sd_bus_call_method(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", method, &error, nullptr, "ass", 1, uri.c_str(), "");
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return result >= 0;
}

bool OpenFolderOf(const fs::path& path) {
    std::error_code error;
    const auto folder = fs::is_directory(path, error) ? path : path.parent_path();
    return Spawn(FindProgram("xdg-open"), {folder.string()});
}

} // namespace

bool ShowInExplorer(const fs::path& path) {
    if (path.empty()) {
        return false;
    }
    // A folder opens to show its contents, as Explorer does; a file is shown selected.
    std::error_code error;
    const char* method = fs::is_directory(path, error) ? "ShowFolders" : "ShowItems";
    return CallFileManager(method, path) || OpenFolderOf(path);
}

bool ShowProperties(const fs::path& path) {
    if (path.empty()) {
        return false;
    }
    return CallFileManager("ShowItemProperties", path) || OpenFolderOf(path);
}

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

} // namespace korvane::platform

/*
 * Answers questions about the running program, its user and the system from POSIX sources. The
 * home and XDG folders come from environment variables and the password database, the program's
 * own file from /proc, its version and release day from build constants, and the system
 * description from os-release and uname.
 */
#include "platform/SystemQueries.h"

#include "platform/OSVersionRules.h"

#include <BuildInfo.h>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace korvane::platform {

namespace {

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is ignored, since it could not anchor the folders built on it.
    if (home != nullptr && *home == '/') {
        return home;
    }
    // sysconf returns -1 when there is no fixed limit; the buffer is then 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    // An empty path means no home is known, and XdgBaseFolder then returns an empty path too.
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the fallback under the home folder.
std::filesystem::path XdgBaseFolder(const char* variable, const std::filesystem::path& fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value == '/') {
        return value;
    }
    const auto home = HomeFolder();
    return home.empty() ? std::filesystem::path{} : home / fallback;
}

} // namespace

std::uint64_t CurrentThreadOsId() {
    // The kernel's thread id, taken through the raw system call; it differs from pthread_t and
    // equals the process id on the main thread.
    return static_cast<std::uint64_t>(::syscall(SYS_gettid));
}

std::filesystem::path UserSettingsBaseFolder() {
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserLogsBaseFolder() {
    return XdgBaseFolder("XDG_STATE_HOME", std::filesystem::path(".local") / "state");
}

std::filesystem::path ProgramFilePath() {
    std::error_code error;
    // /proc/self/exe is a link to the running executable; on any error the result is empty.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

std::string ProgramFileVersion() {
    return build_info::kVersion;
}

std::optional<std::string> ReleaseDayText() {
    return std::to_string(build_info::kReleaseDay);
}

std::string OSVersionText() {
    std::ifstream file("/etc/os-release");
    // /etc/os-release is tried first and /usr/lib/os-release second, the two places the os-release
    // format defines.
    if (!file) {
        file.open("/usr/lib/os-release");
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    struct utsname names {};
    // When uname fails, the release is empty and the machine is not counted as 64-bit.
    const bool known = ::uname(&names) == 0;
    return os_rules::PosixVersionText(os_rules::OsReleasePrettyName(contents.str()),
                                      known ? names.release : "",
                                      known && os_rules::IsMachine64Bit(names.machine));
}

bool IsUserAdmin() {
    // Only an effective user id of root counts; membership in an admin group does not.
    return ::geteuid() == 0;
}

} // namespace korvane::platform

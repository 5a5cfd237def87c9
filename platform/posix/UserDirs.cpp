#include "platform/posix/UserDirs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace korvane::platform::posix {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    // Closing reports the write errors a file system keeps until then.
    std::error_code Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0 ? std::error_code() : LastError();
    }

private:
    int FFd;
};

std::string LinePrefix(std::string_view key) {
    return "XDG_" + std::string(key) + "_DIR=";
}

// The quoted value of a line, unescaped; nothing for a line of another form.
std::optional<std::string> QuotedValue(std::string_view rest) {
    if (rest.size() < 2 || rest.front() != '"') {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\\' && i + 1 < rest.size()) {
            value += rest[++i];
        } else if (c == '"') {
            const auto tail = rest.substr(i + 1);
            const bool onlyBlanks = tail.find_first_not_of(" \t\r") == std::string_view::npos;
            return onlyBlanks ? std::optional(value) : std::nullopt;
        } else {
            value += c;
        }
    }
    return std::nullopt;
}

std::string Escaped(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') {
            result += '\\';
        }
        result += c;
    }
    return result;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
    const auto start = line.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

bool IsWithin(const fs::path& inner, const fs::path& outer) {
    const auto relative = inner.lexically_normal().lexically_relative(outer.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

bool SameContent(int first, int second) {
    std::array<char, 1 << 16> a{};
    std::array<char, 1 << 16> b{};
    if (::lseek(first, 0, SEEK_SET) != 0 || ::lseek(second, 0, SEEK_SET) != 0) {
        return false;
    }
    for (;;) {
        const auto readA = ::read(first, a.data(), a.size());
        if (readA < 0) {
            return false;
        }
        std::size_t haveB = 0;
        while (haveB < static_cast<std::size_t>(readA)) {
            const auto readB = ::read(second, b.data() + haveB, readA - haveB);
            if (readB <= 0) {
                return false;
            }
            haveB += readB;
        }
        if (readA == 0) {
            char extra = 0;
            return ::read(second, &extra, 1) == 0;
        }
        if (std::memcmp(a.data(), b.data(), readA) != 0) {
            return false;
        }
    }
}

std::error_code CopyFileExclusively(const fs::path& source, const fs::path& target,
                                    const struct stat& info) {
    TFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.Get() < 0) {
        return LastError();
    }
    TFd out(::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   info.st_mode & 07777));
    if (out.Get() < 0) {
        return LastError();
    }
    std::error_code error;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const auto got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0) {
            error = LastError();
            break;
        }
        if (got == 0) {
            break;
        }
        for (ssize_t done = 0; done < got && !error;) {
            const auto put = ::write(out.Get(), buffer.data() + done, got - done);
            if (put < 0) {
                error = LastError();
            } else {
                done += put;
            }
        }
        if (error) {
            break;
        }
    }
    if (!error && ::fsync(out.Get()) != 0) {
        error = LastError();
    }
    if (!error && !SameContent(in.Get(), out.Get())) {
        error = std::make_error_code(std::errc::io_error);
    }
    if (!error) {
        const std::array<timespec, 2> times{info.st_atim, info.st_mtim};
        ::futimens(out.Get(), times.data());
    }
    const auto closeError = out.Close();
    if (!error) {
        error = closeError;
    }
    if (error) {
        ::unlink(target.c_str());
    }
    return error;
}

// Copies source's entries into target, which exists, deleting each source file once its copy is
// checked; then removes the emptied folder source.
std::error_code CopyTree(const fs::path& source, const fs::path& target, const fs::path& top,
                         std::string& failedName) {
    std::error_code error;
    std::vector<fs::path> names;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename());
    }
    if (error) {
        failedName = source.lexically_relative(top).string();
        return error;
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const auto from = source / name;
        const auto to = target / name;
        struct stat info {};
        if (::lstat(from.c_str(), &info) != 0) {
            error = LastError();
        } else if (S_ISDIR(info.st_mode)) {
            if (::mkdir(to.c_str(), info.st_mode & 07777) != 0 && errno != EEXIST) {
                error = LastError();
            } else {
                struct stat made {};
                if (::lstat(to.c_str(), &made) != 0 || !S_ISDIR(made.st_mode)) {
                    error = std::make_error_code(std::errc::file_exists);
                } else {
                    error = CopyTree(from, to, top, failedName);
                    if (error) {
                        return error;
                    }
                    continue;
                }
            }
        } else if (S_ISLNK(info.st_mode)) {
            std::error_code readError;
            const auto linkTarget = fs::read_symlink(from, readError);
            if (readError) {
                error = readError;
            } else if (::symlink(linkTarget.c_str(), to.c_str()) != 0) {
                error = LastError();
            }
        } else if (S_ISREG(info.st_mode)) {
            error = CopyFileExclusively(from, to, info);
        } else {
            error = std::make_error_code(std::errc::operation_not_supported);
        }
        if (!error && ::unlink(from.c_str()) != 0) {
            error = LastError();
        }
        if (error) {
            failedName = from.lexically_relative(top).string();
            return error;
        }
    }
    if (::rmdir(source.c_str()) != 0) {
        failedName = source.lexically_relative(top).string();
        return LastError();
    }
    return {};
}

} // namespace

const std::vector<TUserDirKind>& UserDirKinds() {
    static const std::vector<TUserDirKind> kinds{
        {"DESKTOP", "Desktop", "user-desktop"},
        {"DOWNLOAD", "Downloads", "folder-download"},
        {"TEMPLATES", "Templates", "folder-templates"},
        {"PUBLICSHARE", "Public", "folder-publicshare"},
        {"DOCUMENTS", "Documents", "folder-documents"},
        {"MUSIC", "Music", "folder-music"},
        {"PICTURES", "Pictures", "folder-pictures"},
        {"VIDEOS", "Videos", "folder-videos"},
    };
    return kinds;
}

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? fs::path(home) : fs::path();
}

fs::path UserDirsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return fs::path(config) / "user-dirs.dirs";
    }
    return HomeFolder() / ".config" / "user-dirs.dirs";
}

std::optional<fs::path> FindUserDir(std::string_view fileText, std::string_view key,
                                    const fs::path& home) {
    const auto prefix = LinePrefix(key);
    std::optional<fs::path> found;
    for (const auto line : Lines(fileText)) {
        const auto text = WithoutLeadingBlanks(line);
        if (!text.starts_with(prefix)) {
            continue;
        }
        const auto value = QuotedValue(text.substr(prefix.size()));
        if (!value) {
            continue;
        }
        std::string_view rest = *value;
        if (rest == "$HOME" || rest.starts_with("$HOME/")) {
            rest.remove_prefix(5);
            while (rest.starts_with('/')) {
                rest.remove_prefix(1);
            }
            found = rest.empty() ? home : home / rest;
        } else if (rest.starts_with('/')) {
            found = fs::path(rest);
        }
    }
    return found;
}

std::string WithUserDir(std::string_view fileText, std::string_view key, const fs::path& path,
                        const fs::path& home) {
    const auto prefix = LinePrefix(key);
    std::string value;
    const auto normal = path.lexically_normal();
    const auto homeNormal = home.lexically_normal();
    if (!home.empty() && (normal == homeNormal || IsWithin(normal, homeNormal))) {
        const auto relative = normal.lexically_relative(homeNormal);
        value = relative == "." ? "$HOME" : "$HOME/" + Escaped(relative.string());
    } else {
        value = Escaped(normal.string());
    }
    const auto newLine = prefix + "\"" + value + "\"";

    std::string result;
    bool replaced = false;
    for (const auto line : Lines(fileText)) {
        const auto text = WithoutLeadingBlanks(line);
        if (!replaced && text.starts_with(prefix) && QuotedValue(text.substr(prefix.size()))) {
            result += newLine;
            replaced = true;
        } else if (replaced && text.starts_with(prefix) &&
                   QuotedValue(text.substr(prefix.size()))) {
            // A later line would win over ours when the file is read.
            continue;
        } else {
            result += line;
        }
        result += '\n';
    }
    if (!replaced) {
        result += newLine;
        result += '\n';
    }
    return result;
}

std::error_code ReplaceFileText(const fs::path& file, std::string_view text) {
    struct stat old {};
    const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    auto temporary = file.string() + ".XXXXXX";
    TFd out(::mkstemp(temporary.data()));
    if (out.Get() < 0) {
        return LastError();
    }
    std::error_code error;
    if (::fchmod(out.Get(), mode) != 0) {
        error = LastError();
    }
    for (std::size_t done = 0; !error && done < text.size();) {
        const auto put = ::write(out.Get(), text.data() + done, text.size() - done);
        if (put < 0) {
            error = LastError();
        } else {
            done += put;
        }
    }
    if (!error && ::fsync(out.Get()) != 0) {
        error = LastError();
    }
    const auto closeError = out.Close();
    if (!error) {
        error = closeError;
    }
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = LastError();
    }
    if (error) {
        ::unlink(temporary.c_str());
    }
    return error;
}

TContentMoveResult MoveFolderContents(const fs::path& source, const fs::path& target,
                                      const fs::path& home) {
    TContentMoveResult result;
    const auto from = source.lexically_normal();
    const auto to = target.lexically_normal();
    if (from == to) {
        return result;
    }
    if (IsWithin(to, from) || from == home.lexically_normal() ||
        IsWithin(home.lexically_normal(), from) || from == from.root_path()) {
        result.Error = std::make_error_code(std::errc::invalid_argument);
        return result;
    }
    struct stat sourceInfo {};
    if (::lstat(from.c_str(), &sourceInfo) != 0) {
        if (errno == ENOENT) {
            return result;
        }
        result.Error = LastError();
        return result;
    }
    if (!S_ISDIR(sourceInfo.st_mode)) {
        result.Error = std::make_error_code(std::errc::not_a_directory);
        return result;
    }
    fs::create_directories(to, result.Error);
    if (result.Error) {
        return result;
    }
    std::vector<fs::path> names;
    for (fs::directory_iterator it(from, result.Error), end; !result.Error && it != end;
         it.increment(result.Error)) {
        names.push_back(it->path().filename());
    }
    if (result.Error) {
        return result;
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        struct stat info {};
        if (::lstat((to / name).c_str(), &info) == 0) {
            result.Clashes.push_back(name.string());
        }
    }
    if (!result.Clashes.empty()) {
        return result;
    }
    struct stat targetInfo {};
    if (::stat(to.c_str(), &targetInfo) != 0) {
        result.Error = LastError();
        return result;
    }
    if (targetInfo.st_dev != sourceInfo.st_dev) {
        return MoveFolderContentsByCopy(from, to);
    }
    for (const auto& name : names) {
        if (::renameat2(AT_FDCWD, (from / name).c_str(), AT_FDCWD, (to / name).c_str(),
                        RENAME_NOREPLACE) != 0) {
            result.Error = LastError();
            if (errno == EEXIST) {
                result.Clashes.push_back(name.string());
            }
            result.FailedName = name.string();
            return result;
        }
    }
    ::rmdir(from.c_str());
    return result;
}

TContentMoveResult MoveFolderContentsByCopy(const fs::path& source, const fs::path& target) {
    TContentMoveResult result;
    result.Error = CopyTree(source, target, source, result.FailedName);
    return result;
}

} // namespace korvane::platform::posix

/*
 * Reads and rewrites the XDG user-folder settings file. FindUserDir scans every line for the key's
 * prefix, unquotes the value with QuotedValue, expands a leading $HOME and normalises the path.
 * WithUserDir goes the other way: it escapes the path, writes a path below home as $HOME/...,
 * replaces the first valid line for the key and drops any later ones. ReplaceFileText then puts
 * the new text in place through a temporary file that is renamed over the old one. HomeFolder and
 * UserDirsFile take their paths from the environment on each call, and the functions share no
 * state.
 */
#include "platform/posix/UserDirs.h"

#include "platform/posix/OwnedFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform::posix {

namespace fs = std::filesystem;

namespace {

// Key "MUSIC" gives "XDG_MUSIC_DIR=", which callers match after a line's leading blanks.
std::string LinePrefix(std::string_view key) {
    return "XDG_" + std::string(key) + "_DIR=";
}

// The quoted value of a line, unescaped; nothing for a line of another form.
std::optional<std::string> QuotedValue(std::string_view rest) {
    // An empty rest, or one that does not open with a quote, is not a value.
    if (rest.size() < 2 || rest.front() != '"') {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        // A backslash takes the next character as it is, so \" does not end the value. A backslash
        // that is the last character falls through to the plain branch and is kept.
        if (c == '\\' && i + 1 < rest.size()) {
            value += rest[++i];
        } else if (c == '"') {
            // Only blanks or a CR may follow the closing quote. For example, "/a" followed by "#
            // note" gives nothing, so such a line is treated as not naming the key.
            const auto tail = rest.substr(i + 1);
            const bool onlyBlanks = tail.find_first_not_of(" \t\r") == std::string_view::npos;
            return onlyBlanks ? std::optional(value) : std::nullopt;
        } else {
            value += c;
        }
    }
    // The text ended without a closing quote.
    return std::nullopt;
}

std::string Escaped(std::string_view text) {
    std::string result;
    for (const char c : text) {
        // These are the four characters a shell treats specially inside double quotes; QuotedValue
        // drops the backslash again when reading.
        if (c == '"' || c == '\\' || c == '$' || c == '`') {
            result += '\\';
        }
        result += c;
    }
    return result;
}

// The views point into text, which must outlive them. "a\nb\n" gives "a" and "b", with no empty
// last line, while "a\n\nb" keeps the empty middle line; a CR stays on its line.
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
    // A line of only blanks becomes empty, so it matches no prefix.
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

// The relative path is empty when the two share no root, and starts with ".." when inner lies
// outside outer. Equal paths give "." and so count as within.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    const auto relative = inner.lexically_normal().lexically_relative(outer.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

bool HasDotComponent(const fs::path& path) {
    return std::any_of(path.begin(), path.end(),
                       [](const fs::path& part) { return part == "." || part == ".."; });
}

// "." and ".." as the system walks them: "link/.." is the folder above the link's target, so a
// path with them is resolved as far as it exists, and only the rest is taken as text.
fs::path Normalised(const fs::path& path) {
    fs::path result = path;
    // Only paths with "." or ".." touch the file system; weakly_canonical also resolves links in
    // the part that exists. If it fails, the path is cleaned as text alone.
    if (HasDotComponent(path)) {
        std::error_code error;
        result = fs::weakly_canonical(path, error);
        if (error) {
            result = path.lexically_normal();
        }
    }
    // "/home/u/Music/" has an empty filename and becomes "/home/u/Music"; the root "/" is left as
    // it is.
    if (!result.has_filename() && result != result.root_path()) {
        result = result.parent_path();
    }
    return result;
}

} // namespace

const std::vector<TUserDirKind>& UserDirKinds() {
    // The list is built once, on first use. The views refer to string literals, so they stay valid
    // for the life of the program.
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
    // An unset HOME gives an empty path, so paths built on it are relative; UserDirsFile then
    // yields ".config/user-dirs.dirs".
    return home != nullptr ? fs::path(home) : fs::path();
}

fs::path UserDirsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls back to the home
    // folder.
    if (config != nullptr && config[0] == '/') {
        return fs::path(config) / "user-dirs.dirs";
    }
    return HomeFolder() / ".config" / "user-dirs.dirs";
}

std::optional<fs::path> FindUserDir(std::string_view fileText, std::string_view key,
                                    const fs::path& home) {
    const auto prefix = LinePrefix(key);
    std::optional<fs::path> found;
    // Every line is read, and each valid match overwrites found, so the last one is kept.
    for (const auto line : Lines(fileText)) {
        const auto text = WithoutLeadingBlanks(line);
        if (!text.starts_with(prefix)) {
            continue;
        }
        const auto value = QuotedValue(text.substr(prefix.size()));
        if (!value) {
            // A line with the prefix but a malformed value is skipped, and any earlier match
            // stands.
            continue;
        }
        std::string_view rest = *value;
        // Take "$HOME//Music": dropping the five characters leaves "//Music", stripping the
        // slashes leaves "Music", and the result is home/Music. "$HOME/" alone gives home, and
        // "$HOMEDIR/x" matches neither branch and is ignored.
        if (rest == "$HOME" || rest.starts_with("$HOME/")) {
            rest.remove_prefix(5);
            while (rest.starts_with('/')) {
                rest.remove_prefix(1);
            }
            found = Normalised(rest.empty() ? home : home / rest);
        } else if (rest.starts_with('/')) {
            found = Normalised(fs::path(rest));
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
    // An empty home never produces the $HOME form. With home "/home/u", the path "/home/u/Pics"
    // becomes "$HOME/Pics", and home itself becomes "$HOME".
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
        // Only a line FindUserDir would accept counts as the key's line; a badly quoted one is
        // copied unchanged.
        if (!replaced && text.starts_with(prefix) && QuotedValue(text.substr(prefix.size()))) {
            result += newLine;
            replaced = true;
        } else if (replaced && text.starts_with(prefix) &&
                   QuotedValue(text.substr(prefix.size()))) {
            // A later line would win over ours when the file is read.
            continue;
        } else {
            // Other lines keep their exact text. Every line is given a '\n', so a file without a
            // final newline gains one.
            result += line;
        }
        result += '\n';
    }
    // No valid line for the key existed, so the new line goes at the end.
    if (!replaced) {
        result += newLine;
        result += '\n';
    }
    return result;
}

std::error_code ReplaceFileText(const fs::path& link, std::string_view text) {
    // A file kept elsewhere and linked here (as dotfile managers do) is rewritten where it is,
    // so the link stays and keeps naming it.
    fs::path file = link;
    struct stat own {};
    // lstat tells whether the name itself is a link. canonical follows every link to the real
    // file, and a dangling link returns its error before anything is written.
    if (::lstat(link.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
        std::error_code error;
        file = fs::canonical(link, error);
        if (error) {
            return error;
        }
    }
    struct stat old {};
    // The old file's permission bits, including setuid, setgid and sticky, are carried over; a new
    // file gets 0600.
    const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    // The temporary file sits in the same folder as the target, so the rename stays within one
    // file system.
    auto temporary = file.string() + ".XXXXXX";
    TFd out(::mkstemp(temporary.data()));
    if (out.Get() < 0) {
        return LastError();
    }
    std::error_code error;
    // The mode is set before the rename makes the new file visible under the real name.
    if (::fchmod(out.Get(), mode) != 0) {
        error = LastError();
    }
    // write may store fewer bytes than asked, so the loop continues from where it stopped until
    // all the text is written or an error occurs.
    for (std::size_t done = 0; !error && done < text.size();) {
        const auto put = ::write(out.Get(), text.data() + done, text.size() - done);
        if (put < 0) {
            error = LastError();
        } else {
            done += put;
        }
    }
    // fsync runs before the rename, so the name never points at data that has not reached the
    // disk.
    if (!error && ::fsync(out.Get()) != 0) {
        error = LastError();
    }
    // The file is closed on every path; an earlier error takes precedence over a close error.
    const auto closeError = out.Close();
    if (!error) {
        error = closeError;
    }
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = LastError();
    }
    // On any failure the temporary file is removed, and the old file is left untouched.
    if (error) {
        ::unlink(temporary.c_str());
    }
    return error;
}

} // namespace korvane::platform::posix

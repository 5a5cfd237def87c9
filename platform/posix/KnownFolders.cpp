#include "platform/KnownFolders.h"

#include "platform/PathErrors.h"
#include "platform/RegularFile.h"
#include "platform/posix/UserDirs.h"

namespace korvane::platform {

namespace fs = std::filesystem;

namespace {

// A hand-written file of a few lines; anything larger is not one.
constexpr std::size_t kMaxUserDirsSize = 1 << 20;

// The file's text, empty when there is none. A file that is there but cannot be read (a pipe, a
// device, a denied or oversized file) is an error: rewritten from nothing, it would lose its other
// lines.
std::string ReadUserDirsText(std::error_code& error) {
    error.clear();
    auto read = ReadRegularFile(posix::UserDirsFile(), kMaxUserDirsSize);
    switch (read.Status) {
    case TRegularFileRead::TStatus::Read:
        return std::move(read.Bytes);
    case TRegularFileRead::TStatus::Missing:
        return {};
    case TRegularFileRead::TStatus::NotRegular:
        error = TPathError::NotARegularFile;
        return {};
    case TRegularFileRead::TStatus::TooLarge:
        error = std::make_error_code(std::errc::file_too_large);
        return {};
    case TRegularFileRead::TStatus::Failed:
        break;
    }
    error = read.Error ? read.Error : std::make_error_code(std::errc::io_error);
    return {};
}

} // namespace

std::vector<TKnownFolderRecord> ListKnownFolderRecords() {
    // Unreadable, it lists the defaults; a move then refuses to rewrite it.
    std::error_code unreadable;
    const auto text = ReadUserDirsText(unreadable);
    const auto home = posix::HomeFolder();
    std::vector<TKnownFolderRecord> records;
    for (const auto& kind : posix::UserDirKinds()) {
        TKnownFolderRecord record;
        record.Category = kCategoryPerUser;
        record.Name = kind.Key;
        record.Id = kind.Key;
        record.Icon = kind.IconName;
        record.ShellDisplayName = kind.DefaultName;
        record.RedirectionCapabilities = kRedirectable;
        record.CurrentPath =
            posix::FindUserDir(text, kind.Key, home).value_or(home / std::string(kind.DefaultName));
        records.push_back(std::move(record));
    }
    return records;
}

std::string ResolveIndirectString(std::string_view) {
    return {};
}

std::optional<TIconImage> LoadFolderIcon(std::string_view) {
    return std::nullopt;
}

TRedirectResult RedirectKnownFolder(const TKnownFolderRecord& folder, const fs::path& target,
                                    bool moveContents, void*) {
    TRedirectResult result;
    const auto home = posix::HomeFolder();
    const auto file = posix::UserDirsFile();
    if (!target.is_absolute() || !folder.CurrentPath) {
        result.ErrorText = ErrorText(std::make_error_code(std::errc::invalid_argument));
        return result;
    }
    std::error_code error;
    const auto text = ReadUserDirsText(error);
    if (error) {
        result.ErrorText = ErrorText(error);
        result.FailedName = file.string();
        return result;
    }
    fs::create_directories(target, error);
    if (error) {
        result.ErrorText = ErrorText(error);
        result.FailedName = target.string();
        return result;
    }
    if (moveContents) {
        const auto moved = posix::MoveFolderContents(*folder.CurrentPath, target, home);
        if (!moved.Success()) {
            result.ErrorText = moved.Error ? ErrorText(moved.Error) : std::string();
            result.FailedName = moved.FailedName;
            result.Clashes = moved.Clashes;
            return result;
        }
    }
    fs::create_directories(file.parent_path(), error);
    if (!error) {
        error = posix::ReplaceFileText(file, posix::WithUserDir(text, folder.Id, target, home));
    }
    if (error) {
        result.ErrorText = ErrorText(error);
        result.FailedName = file.string();
        return result;
    }
    result.Success = true;
    return result;
}

} // namespace korvane::platform

#include "platform/KnownFolders.h"

#include "platform/PathErrors.h"
#include "platform/posix/UserDirs.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace korvane::platform {

namespace fs = std::filesystem;

namespace {

std::string ReadUserDirsText() {
    std::ifstream in(posix::UserDirsFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<TKnownFolderRecord> ListKnownFolderRecords() {
    const auto text = ReadUserDirsText();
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
        error = posix::ReplaceFileText(
            file, posix::WithUserDir(ReadUserDirsText(), folder.Id, target, home));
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

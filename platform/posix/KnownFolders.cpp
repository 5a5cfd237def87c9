#include "platform/KnownFolders.h"

#include "platform/FolderMoveRules.h"
#include "platform/PathErrors.h"
#include "platform/RegularFile.h"
#include "platform/SystemQueries.h"
#include "platform/posix/FolderMove.h"
#include "platform/posix/UserDirs.h"

#include <algorithm>
#include <unistd.h>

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

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f;
    });
}

fs::path CurrentPathOf(std::string_view text, const posix::TUserDirKind& kind,
                       const fs::path& home) {
    return posix::FindUserDir(text, kind.Key, home).value_or(home / std::string(kind.DefaultName));
}

// The standard folders but `key`, where they are now, those not made yet included. One that cannot
// be placed rules out nothing.
std::vector<TStandardFolderPlace> OtherPlaces(std::string_view text, std::string_view key) {
    const auto home = posix::HomeFolder();
    std::vector<TStandardFolderPlace> others;
    for (const auto& kind : posix::UserDirKinds()) {
        if (kind.Key == key) {
            continue;
        }
        std::error_code error;
        auto place = ReadFolderPlace(CurrentPathOf(text, kind, home), error);
        if (!error) {
            others.push_back({std::string(kind.DefaultName), std::move(place)});
        }
    }
    return others;
}

// A move under way is written down before its first entry moves and forgotten once
// user-dirs.dirs names the new place, so that one that was killed or could not be put back is
// found when the folder next moves: the source, the target and the top-level names that move,
// each ended by a zero byte, since a path may hold any other.
constexpr std::string_view kJournalMark = "korvane folder move 1";

// Beside the log, in the program's own folder of the user's state.
fs::path JournalFile(std::string_view key) {
    return UserLogsBaseFolder() / "Korvane" / ("folder-move-" + std::string(key));
}

std::error_code WriteJournal(const fs::path& journal, const fs::path& source,
                             const fs::path& target, const std::vector<std::string>& names) {
    std::string text(kJournalMark);
    text += '\0';
    for (const auto& part : {source.string(), target.string()}) {
        text += part;
        text += '\0';
    }
    for (const auto& name : names) {
        text += name;
        text += '\0';
    }
    std::error_code error;
    fs::create_directories(journal.parent_path(), error);
    return error ? error : posix::ReplaceFileText(journal, text);
}

struct TJournal {
    fs::path Source;
    fs::path Target;
    std::vector<std::string> Names;
};

std::optional<TJournal> ReadJournal(const fs::path& journal) {
    auto read = ReadRegularFile(journal, kMaxUserDirsSize);
    if (read.Status != TRegularFileRead::TStatus::Read) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::string_view rest = read.Bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\0');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        parts.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (parts.size() < 3 || parts[0] != kJournalMark) {
        return std::nullopt;
    }
    return TJournal{parts[1], parts[2], {parts.begin() + 3, parts.end()}};
}

// Undoes a move of the folder that was cut short, so that the move asked now starts from a whole
// folder. Where user-dirs.dirs already names the earlier target, that move had finished but for
// forgetting it. False, with the result filled, when it cannot be undone.
bool FinishEarlierMove(const fs::path& journal, const TFolderPlace& source,
                       TRedirectResult& result) {
    const auto earlier = ReadJournal(journal);
    if (!earlier) {
        ::unlink(journal.c_str());
        return true;
    }
    std::error_code error;
    const auto target = ReadFolderPlace(earlier->Target, error);
    if (error || !target.Exists || target.IsSameAs(source)) {
        ::unlink(journal.c_str());
        return true;
    }
    posix::TFolderMoveOptions options;
    options.Merge = true;
    options.Names = earlier->Names;
    const auto undone = posix::MoveFolderContents(earlier->Target, earlier->Source, options);
    if (!undone.Success()) {
        result.ErrorText = "An earlier move of this folder to " + earlier->Target.string() +
                           " did not finish and could not be undone: nothing new was moved.";
        result.FailedName = undone.FailedName;
        result.Details = undone.Refusals;
        if (undone.Error) {
            result.Details.push_back(undone.FailedName + ": " + ErrorText(undone.Error));
        }
        return false;
    }
    ::unlink(journal.c_str());
    ::rmdir(earlier->Target.c_str());
    result.Details.push_back("An earlier move of this folder to " + earlier->Target.string() +
                             " that did not finish was undone: its files are back in " +
                             earlier->Source.string() + ".");
    return true;
}

// Where an earlier move of the folder at `current` was going, unless it got there.
std::optional<fs::path> UnfinishedMoveTarget(std::string_view key, const fs::path& current) {
    const auto earlier = ReadJournal(JournalFile(key));
    if (!earlier) {
        return std::nullopt;
    }
    std::error_code error;
    const auto target = ReadFolderPlace(earlier->Target, error);
    const auto place = ReadFolderPlace(current, error);
    if (target.IsSameAs(place)) {
        return std::nullopt;
    }
    return earlier->Target;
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
        record.CurrentPath = CurrentPathOf(text, kind, home);
        record.UnfinishedMoveTarget = UnfinishedMoveTarget(kind.Key, *record.CurrentPath);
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
    const auto fail = [&result](const std::error_code& error, const std::string& name) {
        result.ErrorText = ErrorText(error);
        result.FailedName = name;
        return result;
    };
    const auto home = posix::HomeFolder();
    const auto file = posix::UserDirsFile();
    if (!target.is_absolute() || !folder.CurrentPath) {
        return fail(std::make_error_code(std::errc::invalid_argument), {});
    }
    if (HasControlCharacter(target.native())) {
        result.ErrorText = "The new location's name holds a line break or another control "
                           "character, which user-dirs.dirs cannot keep.";
        return result;
    }
    std::error_code error;
    const auto text = ReadUserDirsText(error);
    if (error) {
        return fail(error, file.string());
    }
    const auto source = ReadFolderPlace(*folder.CurrentPath, error);
    if (error) {
        return fail(error, folder.CurrentPath->string());
    }
    const auto place = ReadFolderPlace(target, error);
    if (error) {
        return fail(error, target.string());
    }
    std::error_code homeError;
    const auto ruling = JudgeFolderMove(source, place, ReadFolderPlace(home, homeError),
                                        OtherPlaces(text, folder.Id));
    if (ruling.Refusal != TMoveRefusal::None) {
        result.ErrorText = MoveRefusalText(ruling);
        return result;
    }

    const auto journal = JournalFile(folder.Id);
    if (!FinishEarlierMove(journal, source, result)) {
        return result;
    }
    const auto writeJournal = [&](const std::vector<std::string>& names) {
        return WriteJournal(journal, source.Resolved, place.Resolved, names);
    };
    if (moveContents && !place.IsSameAs(source)) {
        const auto moved =
            posix::MoveFolderContents(source.Resolved, place.Resolved, {}, writeJournal);
        result.Details.insert(result.Details.end(), moved.Refusals.begin(), moved.Refusals.end());
        result.Clashes = moved.Clashes;
        if (!moved.Success()) {
            if (!moved.Refusals.empty()) {
                result.ErrorText = "Nothing was moved:";
            } else if (moved.Error) {
                result.ErrorText = ErrorText(moved.Error);
                // Named from the source, where the user knows it.
                result.FailedName = moved.FailedName.empty()
                                        ? std::string()
                                        : (source.Resolved / moved.FailedName).string();
            }
            result.Details.insert(result.Details.end(), moved.Notes.begin(), moved.Notes.end());
            // Only what is left in the target is for the next move to undo.
            if (moved.Stranded.empty()) {
                ::unlink(journal.c_str());
            }
            return result;
        }
        if (!moved.Names.empty()) {
            const auto count = moved.Names.size();
            result.Details.push_back("Moved " + std::to_string(count) +
                                     (count == 1 ? " entry from " : " entries from ") +
                                     source.Resolved.string() + " to " + place.Resolved.string() +
                                     ".");
        }
        result.Details.insert(result.Details.end(), moved.Notes.begin(), moved.Notes.end());
    }
    fs::create_directories(place.Resolved, error);
    if (error) {
        return fail(error, target.string());
    }
    fs::create_directories(file.parent_path(), error);
    if (!error) {
        // "link/.." is not where its text says; the file names the folder the move reached.
        const bool dots = std::any_of(target.begin(), target.end(), [](const fs::path& part) {
            return part == "." || part == "..";
        });
        error = posix::ReplaceFileText(
            file, posix::WithUserDir(text, folder.Id, dots ? place.Resolved : target, home));
    }
    if (error) {
        if (moveContents) {
            // The journal stays: the next move of this folder puts the files back first.
            result.Details.push_back("The files are in " + place.Resolved.string() +
                                     ", but user-dirs.dirs still names " +
                                     folder.CurrentPath->string() + ".");
        }
        return fail(error, file.string());
    }
    ::unlink(journal.c_str());
    result.Success = true;
    return result;
}

} // namespace korvane::platform

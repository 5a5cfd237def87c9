/*
 * Runs the folders command in one of two ways. With no arguments or a lone --json, it lists the
 * known folders in sorted order, as text lines or as one JSON array. With move, it picks one
 * folder by display name or id in any case, makes NEWPATH absolute and passes both to
 * RelocateKnownFolder. Successful output goes through TCommandOutput, and the command returns
 * whatever code its Finish gives. Refusals and failures are written straight to err.
 */
#include "app/cli/FoldersCommand.h"

#include "app/cli/CommandOutput.h"
#include "app/cli/JsonText.h"
#include "base/TextEncoding.h"
#include "tweaks/KnownFoldersManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::cli {

namespace {

constexpr int kExitUsage = 2;

// Compares byte by byte through tolower in the current locale. The unsigned char cast keeps bytes
// above 0x7F from reaching tolower as negative values. Strings of different lengths never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Both the listing and the lookup in MoveFolder use this order, so a name that matches two folders
// resolves to the first one listed.
std::vector<TKnownFolderInfo> SortedFolders() {
    auto folders = GetKnownFolders();
    SortKnownFolders(folders);
    return folders;
}

// Builds the whole array in one string and writes it once. An empty list gives "[\n]\n".
// unfinishedMoveTo appears only for folders whose definition records an unfinished move target.
int ListFolders(bool json, std::FILE* out, std::FILE* err) {
    const auto folders = SortedFolders();
    TCommandOutput output(out);
    if (json) {
        std::string text = "[";
        for (std::size_t i = 0; i < folders.size(); ++i) {
            text += i != 0 ? ",\n{\"name\":" : "\n{\"name\":";
            AppendJsonString(text, folders[i].DisplayName);
            text += ",\"id\":";
            AppendJsonString(text, folders[i].Definition.Id);
            text += ",\"path\":";
            AppendJsonNative(text, folders[i].CurrentPath.native());
            if (const auto& unfinished = folders[i].Definition.UnfinishedMoveTarget) {
                text += ",\"unfinishedMoveTo\":";
                AppendJsonNative(text, unfinished->native());
            }
            text += '}';
        }
        output.Write(text + "\n]\n");
        return output.Finish(err, 0);
    }
    for (const auto& folder : folders) {
        std::string line = folder.DisplayName + "  " + PathToUtf8(folder.CurrentPath);
        if (const auto& unfinished = folder.Definition.UnfinishedMoveTarget) {
            line += "  (a move to " + PathToUtf8(*unfinished) +
                    " did not finish; the folder's next move undoes it first)";
        }
        output.Write(line + "\n");
    }
    return output.Finish(err, 0);
}

// The lines of a text the page shows in one box, each on a line of its own.
std::string Lines(const std::string& text) {
    std::string lines;
    std::size_t begin = 0;
    // Splits on CRLF only. When no CRLF remains, end is npos, and substr clamps the oversized
    // length to the rest of the text. Example: "a\r\nb" gives "  a\n  b\n". A text ending in CRLF,
    // or an empty one, adds an empty indented line.
    while (begin <= text.size()) {
        const auto end = text.find("\r\n", begin);
        lines += "  " + OneLine(std::string_view(text).substr(begin, end - begin)) + "\n";
        if (end == std::string::npos) {
            break;
        }
        begin = end + 2;
    }
    return lines;
}

int MoveFolder(TCommandArgs args, std::FILE* out, std::FILE* err) {
    bool withContents = false;
    std::vector<std::string_view> operands;
    // --with-contents may appear anywhere. Every other argument, dashed or not, counts as an
    // operand, so an unknown option upsets the operand count or takes the place of NAME or
    // NEWPATH.
    for (const auto arg : args) {
        if (arg == "--with-contents") {
            withContents = true;
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2 || operands[1].empty()) {
        PrintUsage(err, kFoldersMoveUsage);
        return kExitUsage;
    }
    const auto folders = SortedFolders();
    // Matches either the display name or the id in any case, and takes the first match in sorted
    // order.
    const auto found = std::find_if(folders.begin(), folders.end(), [&](const auto& folder) {
        return SameIgnoringCase(folder.DisplayName, operands[0]) ||
               SameIgnoringCase(folder.Definition.Id, operands[0]);
    });
    if (found == folders.end()) {
        std::fprintf(err, "korvane: no standard folder '%s'; `korvane folders` lists them\n",
                     OneLine(operands[0]).c_str());
        return kExitUsage;
    }
    std::error_code error;
    // A relative NEWPATH is resolved against the current folder. std::filesystem::absolute does
    // not require the target to exist.
    const auto target = std::filesystem::absolute(PathFromUtf8(operands[1]), error);
    if (error) {
        PrintUsage(err, kFoldersMoveUsage);
        return kExitUsage;
    }
    const auto result = RelocateKnownFolder(*found, target, withContents, nullptr);
    if (!result.Success) {
        std::fprintf(err, "korvane: not moved: %s\n%s", OneLine(found->DisplayName).c_str(),
                     Lines(RedirectFailureText(result)).c_str());
        return 1;
    }
    TCommandOutput output(out);
    // folders is const, so found still holds the place read before the move, and the line reads
    // old -> new. The target is normalized only for display.
    std::string text = found->DisplayName + ": " + PathToUtf8(found->CurrentPath) + " -> " +
                       PathToUtf8(target.lexically_normal()) + "\n";
    for (const auto& line : result.Details) {
        text += "  " + OneLine(line) + "\n";
    }
    output.Write(text);
    return output.Finish(err, 0);
}

} // namespace

// move counts only as the first argument. Otherwise exactly one --json is accepted, and anything
// else, a second --json included, is a usage error.
int RunFoldersCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    if (!args.empty() && args[0] == "move") {
        return MoveFolder(args.subspan(1), out, err);
    }
    const bool json = args.size() == 1 && args[0] == "--json";
    if (!args.empty() && !json) {
        PrintUsage(err, kFoldersUsage);
        return kExitUsage;
    }
    return ListFolders(json, out, err);
}

} // namespace korvane::cli

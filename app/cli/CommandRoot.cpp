#include "app/cli/CommandRoot.h"

#include "app/cli/CommandOutput.h"
#include "base/TextEncoding.h"
#include "platform/RealPath.h"

#include <system_error>
#include <utility>

namespace korvane::cli {

namespace {

// PATH without the delimiters and "." components at its end. The system follows a link named
// last when a delimiter or "." comes after it, so the link test must see the name itself.
std::filesystem::path WithoutTrailingDots(std::filesystem::path path) {
    while (path.filename().empty() || path.filename() == ".") {
        auto parent = path.parent_path();
        if (parent.empty() || parent.native().size() >= path.native().size()) {
            break;
        }
        path = std::move(parent);
    }
    return path;
}

} // namespace

TScanRoot ResolveRoot(std::string_view given) {
    const auto named = WithoutTrailingDots(PathFromUtf8(given));
    const auto text = OneLine(given);
    const auto unreachable = [&text](const std::error_code& error) -> TScanRoot {
        if (error == std::errc::no_such_file_or_directory) {
            return {{}, text + " does not exist"};
        }
        return {{}, "cannot reach " + text + ": " + error.message()};
    };
    std::error_code error;
    const auto status = std::filesystem::symlink_status(named, error);
    if (error) {
        return unreachable(error);
    }
    if (std::filesystem::is_symlink(status)) {
        return {{}, text + " is a symbolic link, and links are not followed"};
    }
    if (!std::filesystem::is_directory(status)) {
        return {{}, text + " is not a folder"};
    }
    auto folder = platform::RealPath(named, error);
    if (error) {
        return unreachable(error);
    }
    // The walk lists the root (read permission) and looks up what it lists (search permission,
    // which a look-up of "." inside it needs too). Without either it counts nothing, and the
    // scan would pass for one of an empty folder.
    const std::filesystem::directory_iterator listing(folder, error);
    if (!error) {
        static_cast<void>(std::filesystem::symlink_status(folder / ".", error));
    }
    if (error) {
        return {{}, "cannot read the folder " + text + ": " + error.message()};
    }
    return {std::move(folder), {}};
}

} // namespace korvane::cli

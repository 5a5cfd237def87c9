#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::cli {

struct TScanRoot {
    std::filesystem::path Folder;
    // Why PATH cannot be scanned, PATH included; empty when Folder is set.
    std::string Refusal;
};

// The folder the system reaches for PATH, as "cd PATH" would: "link/.." is the parent of the
// link's target, not the folder that holds the link. The walk and the folder keys take it as an
// absolute path without "." or "..", so both name the folder the command really entered. A PATH
// whose last name is a link is refused, with or without a trailing delimiter.
TScanRoot ResolveRoot(std::string_view given);

} // namespace korvane::cli

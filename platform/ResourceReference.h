#pragma once

#include <optional>
#include <string>
#include <string_view>

// A reference to a resource of a module as the shell writes it: "@%SystemRoot%\x.dll,-21770"
// for a string, "x.dll,-112" for an icon.
namespace korvane::platform {

struct TResourceReference {
    // The module's file, unquoted, environment variables not yet expanded.
    std::string Module;
    // Nothing when the text after the comma is not an integer.
    std::optional<int> Number;
};

// One leading "@" goes; the split is at the last comma; a module in double quotes loses them
// (inside, a doubled quote is one quote and a lone quote is dropped). Nothing without a comma.
std::optional<TResourceReference> ParseResourceReference(std::string_view reference);

} // namespace korvane::platform

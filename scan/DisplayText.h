#pragma once

#include "base/NativeString.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// A native name as UTF-8 text for the screen. Bytes that are not valid UTF-8 (Linux) or lone
// surrogates (Windows) become U+FFFD; the name itself is kept elsewhere in native form.
std::string DisplayText(TNativeStringView name);

// The text cut to its first `keep` characters followed by "..." when it has more than `longest`
// characters (code points).
std::string ShortenText(std::string_view utf8, std::size_t longest, std::size_t keep);

} // namespace korvane

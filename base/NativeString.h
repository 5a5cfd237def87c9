#pragma once

// The base layer: native strings and their conversions, text encodings and formatting, dates and
// size texts. Plain C++ and the standard library only; it includes nothing of this program.

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

// A path's text as the system stores it: bytes on Linux, UTF-16 on Windows. Names travel in this
// form from the walk to the deletion so that a name which is not valid text is still found.
using TNativeString = std::filesystem::path::string_type;
using TNativeChar = TNativeString::value_type;
using TNativeStringView = std::basic_string_view<TNativeChar>;

} // namespace korvane

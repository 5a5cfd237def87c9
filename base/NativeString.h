#pragma once

// The base layer: what every other layer builds on and what needs nothing but the standard
// library. Native path strings, text encodings (UTF-8, UTF-16, the ANSI code page), text and size
// formatting, dates. No OS calls, no files, no threads; it includes nothing of Korvane's.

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

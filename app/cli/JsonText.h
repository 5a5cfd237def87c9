#pragma once

#include "base/NativeString.h"

#include <string>
#include <string_view>

namespace korvane::cli {

// Appends text as a JSON string, quotes included. Bytes that are not part of valid UTF-8 are
// written as the escapes \udc80 to \udcff, one per byte (the "surrogateescape" convention), so a
// reader can get the exact bytes of a name back.
void AppendJsonString(std::string& out, std::string_view bytes);
// The same for UTF-16 text; a surrogate without its partner is written as its own \u escape.
void AppendJsonString(std::string& out, std::u16string_view units);
// A native path text: bytes on Linux, UTF-16 on Windows.
void AppendJsonNative(std::string& out, TNativeStringView text);

} // namespace korvane::cli

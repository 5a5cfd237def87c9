#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Decodes the bytes of a text file into UTF-8. A byte-order mark selects UTF-8, UTF-16LE or
// UTF-16BE and is dropped; text without one is taken in the system's 8-bit encoding (UTF-8 on
// Linux, the ANSI code page on Windows). Broken UTF-16 (a lone surrogate, an odd last byte)
// becomes U+FFFD rather than failing the whole file.
std::string DecodeTextBytes(std::string_view bytes);

// The text decoded by its byte-order mark (UTF-8, UTF-16LE or UTF-16BE), the mark dropped; empty
// when it starts with none.
std::optional<std::string> DecodeMarkedTextBytes(std::string_view bytes);

// UTF-16 code units in the given byte order to UTF-8.
std::string DecodeUtf16Bytes(std::string_view bytes, bool bigEndian);

// Splits at CR LF, LF or CR, the way a text file is read line by line; a final line break does
// not add an empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

} // namespace korvane

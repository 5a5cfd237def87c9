/*
 * Escapes characters for JSON strings one at a time. Characters from 0x80 up are left to the
 * caller, which can use AppendJsonUnitEscape for them.
 */
#include "base/JsonEscape.h"

namespace korvane {

void AppendJsonUnitEscape(std::string& out, std::uint32_t unit) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHexDigits[(unit >> shift) & 0xF];
    }
}

bool AppendJsonAscii(std::string& out, std::uint32_t c) {
    if (c >= 0x80) {
        return false;
    }
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        if (c < 0x20) {
            AppendJsonUnitEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return true;
}

} // namespace korvane

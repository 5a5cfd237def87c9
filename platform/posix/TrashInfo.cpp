/*
 * Builds the text of a ".trashinfo" file: the path percent-encoded byte by byte, then the deletion
 * date and time joined by "T".
 */
#include "platform/posix/TrashInfo.h"

namespace korvane::platform {

namespace {

// An ASCII-only test, unlike std::isalnum, so the result never depends on the locale.
bool KeptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

} // namespace

std::string PercentEncodePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (KeptAsIs(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            // The high nibble comes first: a space (0x20) becomes "%20", and a byte 0xE9 becomes
            // "%E9".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string TrashInfoText(std::string_view path, TLocalTime deleted) {
    return "[Trash Info]\nPath=" + PercentEncodePath(path) +
           "\nDeletionDate=" + FormatDate(DateOf(deleted)) + "T" + FormatTime(deleted) + "\n";
}

} // namespace korvane::platform

/*
 * Returns the text unchanged as the UTF-8 result and does no conversion.
 */
#include "platform/AnsiText.h"

namespace korvane::platform {

std::string AnsiToUtf8(std::string_view text) {
    return std::string(text);
}

} // namespace korvane::platform

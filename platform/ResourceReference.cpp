/*
 * Splits a shell resource reference into its module and number: "@shell32.dll,-21770" gives
 * "shell32.dll" and -21770.
 */
#include "platform/ResourceReference.h"

#include <charconv>

namespace korvane::platform {

std::optional<TResourceReference> ParseResourceReference(std::string_view reference) {
    if (reference.starts_with('@')) {
        reference.remove_prefix(1);
    }
    const auto comma = reference.rfind(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    TResourceReference result;
    auto module = reference.substr(0, comma);
    // A lone quote is too short to be a quoted name, so it stays as it is.
    if (module.size() > 1 && module.front() == '"' && module.back() == '"') {
        module = module.substr(1, module.size() - 2);
        for (std::size_t i = 0; i < module.size(); ++i) {
            if (module[i] != '"') {
                result.Module += module[i];
            } else if (i + 1 < module.size() && module[i + 1] == '"') {
                result.Module += '"';
                ++i;
            }
        }
    } else {
        result.Module = module;
    }
    auto number = reference.substr(comma + 1);
    // Spaces after the comma go, and from_chars must then read the whole rest, so "-5 " or "+5"
    // leave Number empty while the module is still returned.
    while (!number.empty() && number.front() == ' ') {
        number.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc() && end == number.data() + number.size() && !number.empty()) {
        result.Number = value;
    }
    return result;
}

} // namespace korvane::platform

/*
 * On this platform there is no registry: each read returns an empty optional and each write or
 * delete returns false, whatever root, key or value name is given.
 */
#include "platform/Registry.h"

namespace korvane::platform {

std::optional<std::uint32_t> ReadRegistryDword(TRegistryRoot, std::string_view, std::string_view) {
    return std::nullopt;
}

std::optional<std::string> ReadRegistryString(TRegistryRoot, std::string_view, std::string_view) {
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadRegistryBinary(TRegistryRoot, std::string_view,
                                                            std::string_view) {
    return std::nullopt;
}

bool WriteRegistryDword(TRegistryRoot, std::string_view, std::string_view, std::uint32_t) {
    return false;
}

bool DeleteRegistryValue(TRegistryRoot, std::string_view, std::string_view) {
    return false;
}

} // namespace korvane::platform

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace korvane::platform {

// What a path named when it was shown to the user: the device (volume) and the object on it. A
// deletion that finds another object under the same path leaves it alone.
struct TItemIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Object = 0;
    bool operator==(const TItemIdentity&) const = default;
};

// Identity of the object the path names, the path's last component not followed if it is a link
// (a trailing delimiter does not make it followed); empty when the path cannot be reached.
std::optional<TItemIdentity> ReadItemIdentity(const std::filesystem::path& path);

} // namespace korvane::platform

#pragma once

#include "base/NativeString.h"

#include <cstddef>
#include <cstdint>

namespace korvane {

// Where a folder starts looking in an open-addressed index of `slots` entries, from its parent's
// number and its own name: the folder-size table and a saved scan index their folders alike.
inline std::uint32_t FolderIndexSlot(std::uint32_t parent, TNativeStringView name,
                                     std::size_t slots) {
    std::uint64_t hash = (std::uint64_t{parent} + 1) * 0x9E3779B97F4A7C15ULL;
    for (const TNativeChar c : name) {
        hash ^= static_cast<std::uint64_t>(c);
        hash *= 0x100000001B3ULL;
    }
    hash ^= hash >> 29;
    // Maps the hash onto the index without a division.
    return static_cast<std::uint32_t>(((hash >> 32) * slots) >> 32);
}

} // namespace korvane

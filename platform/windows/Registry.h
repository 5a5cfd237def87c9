#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Windows registry, as the firmware reader, the OS description and the Storage Sense and
// SuperFetch pages use it. Key paths use "\" and are relative to the root; names and texts are
// UTF-8. Every call opens the 64-bit view, so a 32-bit build reads and writes the same values as
// the system's own tools.
namespace korvane::platform {

enum class TRegistryRoot { CurrentUser, LocalMachine };

std::optional<std::uint32_t> ReadRegistryDword(TRegistryRoot root, std::string_view key,
                                               std::string_view name);
// REG_SZ or REG_EXPAND_SZ (not expanded), without the terminating zero.
std::optional<std::string> ReadRegistryString(TRegistryRoot root, std::string_view key,
                                              std::string_view name);
// The raw bytes of a value of any type.
std::optional<std::vector<std::uint8_t>>
ReadRegistryBinary(TRegistryRoot root, std::string_view key, std::string_view name);

// True when the key exists and may be read.
bool RegistryKeyExists(TRegistryRoot root, std::string_view key);
// Opens the key for writing, creating it and any missing parents; false when that is refused.
bool CreateRegistryKey(TRegistryRoot root, std::string_view key);

// Writes a REG_DWORD, creating the key and any missing parents.
bool WriteRegistryDword(TRegistryRoot root, std::string_view key, std::string_view name,
                        std::uint32_t value);
// True when the value is gone afterwards, also when it never existed.
bool DeleteRegistryValue(TRegistryRoot root, std::string_view key, std::string_view name);

} // namespace korvane::platform

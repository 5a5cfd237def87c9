#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian fields of on-disk NTFS structures. Callers check that the field lies inside the
// bytes before they read it; FieldFits says whether it does without overflowing.
namespace korvane::ntfs {

inline bool FieldFits(std::span<const std::byte> bytes, std::size_t at, std::size_t size) {
    return at <= bytes.size() && size <= bytes.size() - at;
}

inline std::uint64_t ReadLE(std::span<const std::byte> bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i > 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i - 1]);
    }
    return value;
}

inline std::uint8_t U8(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}
inline std::uint16_t U16(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(ReadLE(bytes, at, 2));
}
inline std::uint32_t U32(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(ReadLE(bytes, at, 4));
}
inline std::uint64_t U64(std::span<const std::byte> bytes, std::size_t at) {
    return ReadLE(bytes, at, 8);
}

// A file reference: the record number in the low 48 bits, the record's sequence number above.
inline std::uint64_t RecordOf(std::uint64_t reference) {
    return reference & 0xFFFF'FFFF'FFFFULL;
}
inline std::uint16_t SequenceOf(std::uint64_t reference) {
    return static_cast<std::uint16_t>(reference >> 48);
}
inline std::uint64_t MakeReference(std::uint64_t record, std::uint16_t sequence) {
    return (static_cast<std::uint64_t>(sequence) << 48) | RecordOf(record);
}

} // namespace korvane::ntfs

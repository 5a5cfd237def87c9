#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace korvane::platform {

// The bytes of a whole volume, read at offsets: a block device, an image file or, on Windows, an
// opened volume. Offsets and lengths are multiples of 512; the reader adds whatever larger
// alignment its device asks for.
class IVolumeBytes {
public:
    virtual ~IVolumeBytes() = default;
    // Fills data from offset on; false when any of it cannot be read (past the end, an error).
    virtual bool Read(std::uint64_t offset, std::span<std::byte> data) = 0;
    // Says that these bytes are read next, so the device may fetch them meanwhile.
    virtual void WillRead(std::uint64_t /*offset*/, std::uint64_t /*size*/) {}
};

// Opens a block device, an image file or a volume ("\\.\C:") for reading only; null when it
// cannot be opened.
std::unique_ptr<IVolumeBytes> OpenVolumeBytes(const std::filesystem::path& path);

} // namespace korvane::platform

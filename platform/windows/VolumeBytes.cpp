/*
 * Reads raw bytes from a volume opened as a device. Reads that are not sector-aligned go through a
 * reused bounce buffer of whole 4096-byte blocks, and large reads are split into pieces of at most
 * 1 GiB.
 */
#include "platform/VolumeBytes.h"

#include "platform/windows/WinHandle.h"

#include <windows.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace korvane::platform {

namespace {

// A volume opened as a device reads whole sectors only; 4096 covers every sector size in use.
constexpr std::uint64_t kAlignment = 4096;
constexpr DWORD kLargestRead = 1U << 30;

class TWinVolumeBytes final : public IVolumeBytes {
public:
    explicit TWinVolumeBytes(HANDLE handle) : FHandle(handle) {}

    // Because FBounce is reused, calls on one object must not overlap.
    bool Read(std::uint64_t offset, std::span<std::byte> data) override {
        if (offset % kAlignment == 0 && data.size() % kAlignment == 0) {
            return ReadAt(offset, data);
        }
        // Both ends are widened to whole blocks. For example, offset 5000 with 100 bytes reads
        // 4096..8192 into FBounce and copies the 100 bytes starting 904 bytes into it.
        const std::uint64_t start = offset / kAlignment * kAlignment;
        const std::uint64_t end = (offset + data.size() + kAlignment - 1) / kAlignment * kAlignment;
        FBounce.resize(static_cast<std::size_t>(end - start));
        if (!ReadAt(start, FBounce)) {
            return false;
        }
        std::memcpy(data.data(), FBounce.data() + (offset - start), data.size());
        return true;
    }

private:
    bool ReadAt(std::uint64_t offset, std::span<std::byte> data) {
        std::size_t done = 0;
        while (done < data.size()) {
            OVERLAPPED at{};
            const std::uint64_t position = offset + done;
            at.Offset = static_cast<DWORD>(position);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            const DWORD want =
                static_cast<DWORD>(std::min<std::size_t>(data.size() - done, kLargestRead));
            DWORD got = 0;
            // The OVERLAPPED structure carries the 64-bit position for each piece. Reading zero
            // bytes means the end of the volume was reached before data was full, and that counts
            // as failure.
            if (!ReadFile(FHandle.Get(), data.data() + done, want, &got, &at) || got == 0) {
                return false;
            }
            done += got;
        }
        return true;
    }

    win::THandle FHandle;
    std::vector<std::byte> FBounce;
};

} // namespace

std::unique_ptr<IVolumeBytes> OpenVolumeBytes(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<TWinVolumeBytes>(handle);
}

} // namespace korvane::platform

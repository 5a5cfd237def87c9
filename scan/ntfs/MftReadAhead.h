#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace korvane::ntfs {

// Reads a stream of bytes in pieces on a thread of its own, one piece ahead of its consumer, so
// that the records of one piece are parsed while the next comes off the device. Two buffers take
// turns: the consumer holds one piece at a time, the thread fills the other.
class TMftReadAhead {
public:
    // Reads `size` bytes from `position` of the stream into `out`; false on a failure. Called on
    // the read-ahead thread only.
    using TReadPiece = std::function<bool(std::uint64_t position, std::span<std::byte> out)>;

    TMftReadAhead(std::uint64_t total, std::size_t pieceBytes, TReadPiece read);
    // Stops the thread after the piece it is reading.
    ~TMftReadAhead();
    TMftReadAhead(const TMftReadAhead&) = delete;
    TMftReadAhead& operator=(const TMftReadAhead&) = delete;

    // Gives back the piece handed out before and waits for the next: its bytes, empty after the
    // last piece, nothing when it could not be read.
    std::optional<std::span<std::byte>> Next();

private:
    void Run();
    std::span<std::byte> Piece(std::uint64_t index);

    const std::uint64_t FTotal;
    const std::size_t FPieceBytes;
    const std::uint64_t FPieces;
    const TReadPiece FRead;
    std::vector<std::byte> FBuffers[2];
    std::mutex FMutex;
    std::condition_variable FChanged;
    // Pieces read, handed to the consumer, and given back by it; guarded by FMutex.
    std::uint64_t FReady = 0;
    std::uint64_t FHanded = 0;
    std::uint64_t FGivenBack = 0;
    bool FFailed = false;
    bool FQuit = false;
    std::thread FThread;
};

} // namespace korvane::ntfs

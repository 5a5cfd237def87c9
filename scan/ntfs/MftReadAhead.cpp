/*
 * Fills two alternating buffers with consecutive pieces of a stream on its own thread while the
 * consumer parses the previous piece. Counters under one mutex order the two: piece i is read only
 * after piece i-2 was given back, and Next waits until its piece is ready. A failed read ends the
 * thread and makes Next return nothing.
 */
#include "scan/ntfs/MftReadAhead.h"

#include <algorithm>

namespace korvane::ntfs {

TMftReadAhead::TMftReadAhead(std::uint64_t total, std::size_t pieceBytes, TReadPiece read)
    : FTotal(total), FPieceBytes(pieceBytes), FPieces((total + pieceBytes - 1) / pieceBytes),
      FRead(std::move(read)) {
    // For example, 10 MiB in 4 MiB pieces gives 3 pieces; a stream of one piece needs only the
    // first buffer.
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, total));
    FBuffers[0].resize(size);
    FBuffers[1].resize(FPieces > 1 ? size : 0);
    FThread = std::thread([this] { Run(); });
}

TMftReadAhead::~TMftReadAhead() {
    {
        const std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FChanged.notify_all();
    FThread.join();
}

std::span<std::byte> TMftReadAhead::Piece(std::uint64_t index) {
    // The last piece is cut short: of those 10 MiB, piece 2 spans only 2 MiB, in buffer 0.
    const std::uint64_t position = index * FPieceBytes;
    return {FBuffers[index % 2].data(),
            static_cast<std::size_t>(std::min<std::uint64_t>(FPieceBytes, FTotal - position))};
}

void TMftReadAhead::Run() {
    for (std::uint64_t index = 0; index < FPieces; ++index) {
        {
            // The buffer is free once the consumer gave back the piece it held two pieces ago.
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [&] { return FQuit || index < FGivenBack + 2; });
            if (FQuit) {
                return;
            }
        }
        const bool read = FRead(index * FPieceBytes, Piece(index));
        {
            const std::lock_guard lock(FMutex);
            FFailed = !read;
            FReady = read ? index + 1 : FReady;
        }
        FChanged.notify_all();
        if (!read) {
            return;
        }
    }
}

std::optional<std::span<std::byte>> TMftReadAhead::Next() {
    std::unique_lock lock(FMutex);
    FGivenBack = FHanded;
    FChanged.notify_all();
    if (FHanded == FPieces) {
        return std::span<std::byte>();
    }
    FChanged.wait(lock, [this] { return FReady > FHanded || FFailed; });
    // Woken by a failure with no new piece ready.
    if (FReady <= FHanded) {
        return std::nullopt;
    }
    return Piece(FHanded++);
}

} // namespace korvane::ntfs

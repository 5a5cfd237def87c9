#include "scan/ntfs/MftReadAhead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace korvane::testing {
namespace {

// Each byte of the stream is its position's low byte, so a piece shows where it was read from.
// The consumer gets every piece in order, whole, up to the first that cannot be read.
TEST(MftReadAheadTest, PiecesComeInOrderUpToTheFirstThatCannotBeRead) {
    const struct {
        std::uint64_t Total;
        std::size_t Piece;
        std::uint64_t FailingAt;
    } cases[] = {
        {0, 8, UINT64_MAX},  {8, 8, UINT64_MAX}, {20, 8, UINT64_MAX},
        {64, 8, UINT64_MAX}, {64, 8, 0},         {64, 8, 24},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(std::to_string(example.Total) + " in " + std::to_string(example.Piece) +
                     ", failing at " + std::to_string(example.FailingAt));
        ntfs::TMftReadAhead pieces(example.Total, example.Piece,
                                   [&](std::uint64_t position, std::span<std::byte> out) {
                                       for (std::size_t i = 0; i < out.size(); ++i) {
                                           out[i] = static_cast<std::byte>(position + i);
                                       }
                                       return position != example.FailingAt;
                                   });
        std::uint64_t position = 0;
        for (;;) {
            const auto piece = pieces.Next();
            if (!piece || piece->empty()) {
                EXPECT_EQ(!piece, example.FailingAt < example.Total);
                break;
            }
            ASSERT_EQ(piece->size(),
                      std::min<std::uint64_t>(example.Piece, example.Total - position));
            for (std::size_t i = 0; i < piece->size(); ++i) {
                ASSERT_EQ((*piece)[i], static_cast<std::byte>(position + i));
            }
            position += piece->size();
        }
        EXPECT_EQ(position, std::min(example.Total, example.FailingAt));
    }
}

// A consumer that leaves early ends the reading thread with it.
TEST(MftReadAheadTest, AConsumerThatLeavesEarlyEndsTheReading) {
    int reads = 0;
    {
        ntfs::TMftReadAhead pieces(1 << 20, 16, [&](std::uint64_t, std::span<std::byte>) {
            ++reads;
            return true;
        });
        ASSERT_TRUE(pieces.Next().has_value());
    }
    // The piece handed out and at most the one after it: no buffer was free for a third.
    EXPECT_LE(reads, 2);
}

} // namespace
} // namespace korvane::testing

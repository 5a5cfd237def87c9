#include "duplicates/ByteComparison.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace korvane {

TByteComparison::TByteComparison() : FBuffers(new char[kBatch * kChunk]) {}

void TByteComparison::Compare(const TReadContext& context, std::span<const TComparedFile> files,
                              std::span<TCompareVerdict> verdicts, std::size_t firstChunk) {
    const auto count = files.size();
    std::array<platform::TFileContent, kBatch> opened;
    // Every file that opens starts in the class of the first one that did; the class of one that
    // did not means nothing.
    std::size_t first = count;
    for (std::size_t index = 0; index < count; ++index) {
        verdicts[index].Outcome = OpenChecked(context, *files[index].Path, files[index].State,
                                              files[index].TimeKnown, opened[index]);
        if (verdicts[index].Outcome == TReadOutcome::Read) {
            first = std::min(first, index);
            verdicts[index].State = opened[index].State();
        }
        verdicts[index].Class = first;
    }
    const auto alive = [&](std::size_t index) {
        return verdicts[index].Outcome == TReadOutcome::Read;
    };
    const auto chunkOf = [this](std::size_t index) { return FBuffers.get() + index * kChunk; };
    std::array<std::size_t, kBatch> members{};
    const auto countMembers = [&] {
        members.fill(0);
        for (std::size_t index = 0; index < count; ++index) {
            if (alive(index)) {
                ++members[verdicts[index].Class];
            }
        }
    };
    const std::int64_t length = count > 0 ? files.front().State.Length : 0;
    std::int64_t offset = 0;
    std::array<bool, kBatch> read{};
    std::array<std::int64_t, kBatch> reached{};
    std::array<std::size_t, kBatch> before{};
    while (offset < length) {
        if (context.Stopped()) {
            return;
        }
        countMembers();
        const auto chunk = static_cast<std::int64_t>(offset == 0 ? firstChunk : kChunk);
        const auto wanted = std::min(chunk, length - offset);
        bool any = false;
        for (std::size_t index = 0; index < count; ++index) {
            read[index] = alive(index) && members[verdicts[index].Class] >= 2;
            if (!read[index]) {
                continue;
            }
            const auto got =
                ReadFull(opened[index], chunkOf(index), static_cast<std::size_t>(wanted));
            if (got < 0) {
                verdicts[index].Outcome = TReadOutcome::Unreadable;
            } else if (got != wanted) {
                verdicts[index].Outcome = TReadOutcome::Changed;
            }
            context.CountBytes(std::max<std::int64_t>(got, 0));
            reached[index] += std::max<std::int64_t>(got, 0);
            read[index] = alive(index);
            any = any || read[index];
        }
        if (!any) {
            break;
        }
        // Each file read joins the first file before it, of its class until now, whose chunk
        // is equal to its own; the class splits where the chunks differ.
        for (std::size_t index = 0; index < count; ++index) {
            before[index] = verdicts[index].Class;
        }
        for (std::size_t index = 0; index < count; ++index) {
            if (!read[index]) {
                continue;
            }
            verdicts[index].Class = index;
            for (std::size_t earlier = 0; earlier < index; ++earlier) {
                if (read[earlier] && verdicts[earlier].Class == earlier &&
                    before[earlier] == before[index] &&
                    std::memcmp(chunkOf(earlier), chunkOf(index),
                                static_cast<std::size_t>(wanted)) == 0) {
                    verdicts[index].Class = earlier;
                    break;
                }
            }
        }
        offset += wanted;
    }
    countMembers();
    for (std::size_t index = 0; index < count; ++index) {
        if (!alive(index)) {
            continue;
        }
        context.CountFile();
        if (members[verdicts[index].Class] < 2) {
            // Nothing else was equal to it: the rest of it needed no reading.
            context.CountBytes(length - reached[index]);
            continue;
        }
        // A file that changed while it was read may be equal to another only for that.
        verdicts[index].Outcome = CheckUnchanged(opened[index], length);
    }
}

} // namespace korvane

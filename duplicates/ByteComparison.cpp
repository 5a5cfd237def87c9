#include "duplicates/ByteComparison.h"

#include <array>
#include <cstring>

namespace korvane {

namespace {

TCompareVerdict VerdictOf(TReadOutcome outcome) {
    return outcome == TReadOutcome::Unreadable ? TCompareVerdict::Unreadable
                                               : TCompareVerdict::Changed;
}

} // namespace

TByteComparison::TByteComparison() : FBuffers(new char[(kBatch + 1) * kChunk]) {}

TReadOutcome TByteComparison::Compare(const TReadContext& context, const TComparedFile& reference,
                                      std::span<const TComparedFile> others,
                                      std::span<TCompareVerdict> verdicts) {
    platform::TFileContent referenceFile;
    if (const auto opened =
            OpenChecked(context, *reference.Path, reference.State, true, referenceFile);
        opened != TReadOutcome::Read) {
        return opened;
    }
    std::array<platform::TFileContent, kBatch> files;
    // Still equal to the reference up to where it has been read.
    std::array<bool, kBatch> alike{};
    for (std::size_t index = 0; index < others.size(); ++index) {
        const auto opened =
            OpenChecked(context, *others[index].Path, others[index].State, true, files[index]);
        alike[index] = opened == TReadOutcome::Read;
        verdicts[index] = alike[index] ? TCompareVerdict::Same : VerdictOf(opened);
    }
    const std::int64_t length = reference.State.Length;
    char* const referenceChunk = FBuffers.get();
    std::int64_t offset = 0;
    for (;;) {
        if (context.Stopped()) {
            return TReadOutcome::Stopped;
        }
        const auto got = ReadFull(referenceFile, referenceChunk, kChunk);
        if (got < 0) {
            return TReadOutcome::Unreadable;
        }
        context.CountBytes(got);
        for (std::size_t index = 0; index < others.size(); ++index) {
            if (!alike[index]) {
                continue;
            }
            char* const chunk = FBuffers.get() + (index + 1) * kChunk;
            const auto theirs = ReadFull(files[index], chunk, kChunk);
            if (theirs < 0) {
                alike[index] = false;
                verdicts[index] = TCompareVerdict::Unreadable;
                continue;
            }
            context.CountBytes(theirs);
            if (theirs != got ||
                std::memcmp(chunk, referenceChunk, static_cast<std::size_t>(got)) != 0) {
                alike[index] = false;
                verdicts[index] = TCompareVerdict::Differs;
            }
        }
        offset += got;
        if (got < static_cast<std::int64_t>(kChunk)) {
            break;
        }
    }
    if (offset != length) {
        return TReadOutcome::Changed;
    }
    if (const auto after = CheckUnchanged(referenceFile, length); after != TReadOutcome::Read) {
        return after;
    }
    context.CountFile();
    for (std::size_t index = 0; index < others.size(); ++index) {
        if (verdicts[index] != TCompareVerdict::Same &&
            verdicts[index] != TCompareVerdict::Differs) {
            continue;
        }
        context.CountFile();
        // A copy that changed while it was read may have differed only for that.
        if (const auto after = CheckUnchanged(files[index], length); after != TReadOutcome::Read) {
            verdicts[index] = VerdictOf(after);
        }
    }
    return TReadOutcome::Read;
}

} // namespace korvane

/*
 * Wraps XXH3-128 from xxHash, compiled inline here, so one-shot and streamed hashing give the same
 * TContentHash; the library state stays behind a pointer, keeping xxHash out of the header.
 */
#include "duplicates/ContentHash.h"

// Header-only use: nothing to link, on Windows neither.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace korvane {

namespace {

// Both hashing paths map the halves alike.
TContentHash FromXxh(XXH128_hash_t hash) {
    return TContentHash{hash.low64, hash.high64};
}

} // namespace

struct TContentHasher::TState {
    XXH3_state_t Xxh;
};

TContentHash HashBytes(const char* bytes, std::size_t size) {
    return FromXxh(XXH3_128bits(bytes, size));
}

TContentHasher::TContentHasher() : FState(std::make_unique<TState>()) {
    Reset();
}

TContentHasher::~TContentHasher() = default;

void TContentHasher::Reset() {
    XXH3_128bits_reset(&FState->Xxh);
}

void TContentHasher::Add(const char* bytes, std::size_t size) {
    XXH3_128bits_update(&FState->Xxh, bytes, size);
}

TContentHash TContentHasher::Result() const {
    return FromXxh(XXH3_128bits_digest(&FState->Xxh));
}

} // namespace korvane

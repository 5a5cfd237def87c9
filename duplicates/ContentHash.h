#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace korvane {

// A 128-bit hash of content (XXH3-128). It sorts candidates into groups; it never decides alone
// that two files are the same.
struct TContentHash {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;
    auto operator<=>(const TContentHash&) const = default;
};

TContentHash HashBytes(const char* bytes, std::size_t size);

// Hashes content that arrives a piece at a time; the result equals HashBytes of all of it.
class TContentHasher {
public:
    TContentHasher();
    ~TContentHasher();
    TContentHasher(const TContentHasher&) = delete;
    TContentHasher& operator=(const TContentHasher&) = delete;

    // Starts over with no content.
    void Reset();
    void Add(const char* bytes, std::size_t size);
    TContentHash Result() const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

} // namespace korvane

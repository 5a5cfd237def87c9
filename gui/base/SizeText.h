#pragma once

#include <QString>

#include <cstdint>

namespace korvane {

// A size as shown and to the byte: "1,5 GB (1 610 612 736 bytes)", for tips that give the exact
// figure behind a rounded one.
QString ExactSizeText(std::int64_t bytes);

} // namespace korvane

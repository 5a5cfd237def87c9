#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The disk's model as shown: underscores become blanks, blanks around hyphens go and runs of
// blanks shrink to one ("AB_CD12-34" -> "AB CD12-34", "XY100 -2Z" -> "XY100-2Z").
std::string NormalizeDriveModel(std::string_view model);

// Vendor and product texts as the disk reports them, padded: each is trimmed of control
// characters and blanks and the two are joined without a separator ("AB  ", "CD 1 " -> "ABCD 1").
std::string JoinVendorProduct(std::string_view vendor, std::string_view product);

// Trims characters with codes up to 32 from both ends.
std::string_view TrimControlAndBlanks(std::string_view text);

} // namespace korvane

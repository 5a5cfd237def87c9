#pragma once

#include <string_view>

namespace korvane {

// The name of an external connector type of a port connector structure; "other" from 39 on.
std::string_view SmBiosConnectorName(int type);

// The name of a port type of a port connector structure; types above 34 read as 34, "Other".
std::string_view SmBiosPortTypeName(int type);

} // namespace korvane

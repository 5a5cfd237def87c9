/*
 * Returns the host name from gethostname, or empty if it fails. The last zeroed byte is never
 * written, so the name stays terminated.
 */
#include "platform/ComputerName.h"

#include <array>
#include <unistd.h>

namespace korvane::platform {

std::string GetComputerNameText() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0) {
        return {};
    }
    return name.data();
}

} // namespace korvane::platform

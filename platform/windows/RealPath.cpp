#include "platform/RealPath.h"

namespace korvane::platform {

// Windows itself resolves "." and ".." by the text of the path, before any link on the way.
std::filesystem::path RealPath(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    auto absolute = std::filesystem::absolute(path, error);
    if (error) {
        return {};
    }
    return absolute.lexically_normal();
}

} // namespace korvane::platform

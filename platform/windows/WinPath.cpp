/*
 * Turns a path into the text of its extended-length form, resolving a relative path against the
 * current folder before path_forms::WindowsLongForm is applied.
 */
#include "platform/windows/WinPath.h"

#include "platform/PathForms.h"

#include <system_error>

namespace korvane::platform::win {

std::wstring LongPath(const std::filesystem::path& path) {
    std::filesystem::path full = path;
    full.make_preferred();
    // A path that starts with two backslashes (a share or an already extended path) is not
    // resolved; when absolute() fails, the relative path goes on unchanged.
    if (!full.native().starts_with(L"\\\\") && full.is_relative()) {
        std::error_code error;
        auto absolute = std::filesystem::absolute(full, error);
        if (!error) {
            full = std::move(absolute);
        }
    }
    return path_forms::WindowsLongForm(full.native());
}

} // namespace korvane::platform::win

/*
 * Fills update settings from the build's configuration and derives the installer's file name from
 * its download address.
 */
#include "update/UpdateSettings.h"

#include "common/CommonUtils.h"

#include <UpdateBuildSettings.h>
#include <algorithm>
#include <cctype>

namespace korvane {

bool UpdateCheckEnabled() {
    return update_build::kCheckEnabled;
}

TUpdateSettings DefaultUpdateSettings() {
    return {update_build::kDescriptionUrl, update_build::kPublicKeyPem, GetProgramFileVersion(),
            GetUserAppDataFolder("Korvane")};
}

std::string InstallerFileName(std::string_view downloadUrl, bool forWindows) {
    if (forWindows) {
        return "Update.exe";
    }
    auto path = downloadUrl.substr(0, downloadUrl.find_first_of("?#"));
    const auto scheme = path.find("://");
    if (scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
    }
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // A leading dot, as in ".profile", is no extension.
    if (dot == std::string_view::npos || dot == 0) {
        return "Update";
    }
    const auto extension = name.substr(dot + 1);
    const bool plain = !extension.empty() && extension.size() <= 10 &&
                       std::all_of(extension.begin(), extension.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) != 0;
                       });
    return plain ? "Update." + std::string(extension) : "Update";
}

} // namespace korvane

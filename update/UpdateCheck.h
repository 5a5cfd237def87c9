#pragma once

// The update layer: the update description's rules, its signature, the installer's digest and the
// verified download, over an HTTP client it is given. It may use the common layer and those below
// it, never another subsystem or Qt.

#include "update/UpdateDescription.h"
#include "update/UpdateHttp.h"
#include "update/UpdateSettings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace korvane {

// The most the description file and its signature may hold: the description is a few short
// lines and the signature an ECDSA one of about 72 bytes; a server that sends more is not read.
inline constexpr std::size_t kUpdateDescriptionMaxBytes = 8 * 1024;
inline constexpr std::size_t kUpdateSignatureMaxBytes = 1024;

// Fetches the description file and its signature, each within its size above. done gets the
// description only when the maker signed it, it is usable and its version is newer than ours; any
// failure on the way (unreachable server, a status other than 200, a missing or wrong signature)
// gives nothing.
void FetchNewerVersion(IUpdateHttp& http, const TUpdateSettings& settings,
                       std::function<void(std::optional<TUpdateDescription>)> done);

// What the installer download reports at its end: how the transfer ended (an error that makes
// the installer unusable, such as a wrong digest, is an error here too) and, on success, the
// installer now in place.
struct TInstallerDownloadEnd {
    IUpdateHttp::TEnd End;
    std::filesystem::path Installer;
};

// Downloads the installer the description names into the folder, checks its digest and only
// then puts it in place of the earlier one (see TInstallerDownload). progress gets the bytes so
// far and the announced length (-1: none); done runs once, at the end.
void DownloadInstaller(IUpdateHttp& http, const TUpdateDescription& description,
                       const std::filesystem::path& folder,
                       std::function<void(std::int64_t received, std::int64_t total)> progress,
                       std::function<void(const TInstallerDownloadEnd&)> done);

// What the window's red line says when the server answers 200 with nothing.
inline constexpr const char* kEmptyResponseText = "Server response incorrect";

} // namespace korvane

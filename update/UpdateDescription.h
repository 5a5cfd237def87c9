#pragma once

#include "platform/UpdateCrypto.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The maker's description of the newest version: lines "Name:Value" of which Version, DownloadUrl
// and Sha256 (the installer's digest, 64 hex digits) are read; other lines are ignored.
struct TUpdateDescription {
    std::string Version;
    std::string DownloadUrl;
    platform::TSha256 Sha256{};
};

// The description in the file's bytes (a byte-order mark selects UTF-8 or UTF-16, else the
// system's 8-bit encoding), or nothing when a value is missing or the digest is not 64 hex
// digits. A name matches without regard to case when it is exactly the text before the first
// ":" (so "Version :" is not Version); the first matching line counts; values are trimmed of
// blanks and control characters.
std::optional<TUpdateDescription> ParseUpdateDescription(std::string_view bytes);

// Whether the server's dotted version is newer than our own, component by component as integers.
// A server component that is not a number (past its end included) answers false, as does an own
// component that is not one; so an equal, shorter or longer-but-equal server version is not
// newer, and against "0.0.0.0" any server version starting with 1 or more is.
bool IsNewerVersion(std::string_view serverVersion, std::string_view ownVersion);

// The description, but only when signature is the maker's signature over exactly these bytes;
// not a single line of an unsigned or altered file is read.
std::optional<TUpdateDescription> ReadSignedDescription(std::string_view bytes,
                                                        std::string_view signature,
                                                        std::string_view publicKeyPem);

} // namespace korvane

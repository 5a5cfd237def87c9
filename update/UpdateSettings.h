#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

// Where the update check looks and whom it trusts. A normal run takes the build's settings;
// tests and demos hand their own to the update window.
struct TUpdateSettings {
    // HTTPS address of the description file; its signature lies beside it with ".sig" added.
    std::string DescriptionUrl;
    // The maker's ECDSA P-256 public key as PEM.
    std::string PublicKeyPem;
    // The version compared against the server's.
    std::string OwnVersion;
    // The folder the installer is saved in.
    std::filesystem::path InstallerFolder;

    std::string SignatureUrl() const { return DescriptionUrl + ".sig"; }
};

// False when the build was made without the update check (distribution packages).
bool UpdateCheckEnabled();

// The build's address and key, the program's own version and the per-user application folder.
TUpdateSettings DefaultUpdateSettings();

// The installer's file name: "Update.exe" on Windows. Elsewhere "Update" with the extension of
// the download address's last name, so that the desktop hands the file to the right program;
// "Update" alone when that name has no plain extension.
std::string InstallerFileName(std::string_view downloadUrl, bool forWindows);

// What the window's red line says when the downloaded installer is not the one the signed
// description names.
inline constexpr const char* kDigestMismatchText =
    "The downloaded file does not match the published update";
// ... when it cannot be written beside the earlier installer, or cannot take its place.
inline constexpr const char* kCannotSaveText = "The update cannot be saved";
inline constexpr const char* kCannotReplaceText = "The update cannot replace the earlier installer";

} // namespace korvane

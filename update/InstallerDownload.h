#pragma once

#include "platform/NewFile.h"
#include "platform/UpdateCrypto.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace korvane {

// Thrown when the installer cannot be written or is not the one the description names; the
// message is what the update window shows.
class EInstallerDownload : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Receives an installer into a temporary file beside its final name, made new whatever lay
// under its name, and puts it in place only when the digest of the file as it lies on disk is the
// expected one. Until then, and whenever the download is cancelled, fails or is tampered with,
// the file of that name stays as it was; the temporary file goes with the object.
class TInstallerDownload {
public:
    // Throws EInstallerDownload when the temporary file cannot be created.
    TInstallerDownload(std::filesystem::path target, const platform::TSha256& expected);
    ~TInstallerDownload();
    TInstallerDownload(const TInstallerDownload&) = delete;
    TInstallerDownload& operator=(const TInstallerDownload&) = delete;

    // Throws EInstallerDownload when the data cannot be written.
    void Write(std::string_view data);
    // Checks the digest, then moves the file over the target in one step. Throws
    // EInstallerDownload (kDigestMismatchText for a wrong digest); the target is untouched then.
    void Commit();

    const std::filesystem::path& Target() const { return FTarget; }
    const std::filesystem::path& TemporaryPath() const { return FTemporary; }

private:
    std::filesystem::path FTarget;
    std::filesystem::path FTemporary;
    platform::TSha256 FExpected;
    platform::TNewFile FFile;
};

} // namespace korvane

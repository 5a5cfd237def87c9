#include "update/InstallerDownload.h"

#include "update/UpdateSettings.h"

#include <system_error>

namespace korvane {

namespace fs = std::filesystem;

TInstallerDownload::TInstallerDownload(fs::path target, const platform::TSha256& expected)
    : FTarget(std::move(target)), FExpected(expected) {
    // Beside the target, so the final move stays on one file system and is a single rename.
    FTemporary = FTarget;
    FTemporary += ".part";
    std::error_code error;
    fs::create_directories(FTarget.parent_path(), error);
    // Made new: a link left under the name would have the download written through it.
    FFile = platform::TNewFile::CreateReplacing(FTemporary, error);
    if (error) {
        throw EInstallerDownload(kCannotSaveText);
    }
}

TInstallerDownload::~TInstallerDownload() = default;

void TInstallerDownload::Write(std::string_view data) {
    std::error_code error;
    if (FFile.IsOpen()) {
        FFile.Write(data, error);
    }
    if (error || !FFile.IsOpen()) {
        throw EInstallerDownload(kCannotSaveText);
    }
}

void TInstallerDownload::Commit() {
    if (!FFile.IsOpen()) {
        throw EInstallerDownload(kCannotSaveText);
    }
    // The bytes that will be started are those on disk, whatever came over the network.
    platform::TSha256Digest digest;
    std::error_code error;
    FFile.ReadBack([&digest](std::string_view piece) { digest.Add(piece); }, error);
    if (error) {
        throw EInstallerDownload(kCannotSaveText);
    }
    if (digest.Finish() != FExpected) {
        throw EInstallerDownload(kDigestMismatchText);
    }
    FFile.MoveTo(FTarget, error);
    if (error) {
        throw EInstallerDownload(kCannotReplaceText);
    }
}

} // namespace korvane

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
    FFile.open(FTemporary, std::ios::binary | std::ios::trunc);
    if (!FFile) {
        throw EInstallerDownload(kCannotSaveText);
    }
}

TInstallerDownload::~TInstallerDownload() {
    if (!FCommitted) {
        FFile.close();
        std::error_code error;
        fs::remove(FTemporary, error);
    }
}

void TInstallerDownload::Write(std::string_view data) {
    FDigest.Add(data);
    FFile.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!FFile) {
        throw EInstallerDownload(kCannotSaveText);
    }
}

void TInstallerDownload::Commit() {
    FFile.close();
    if (!FFile) {
        throw EInstallerDownload(kCannotSaveText);
    }
    if (FDigest.Finish() != FExpected) {
        throw EInstallerDownload(kDigestMismatchText);
    }
    std::error_code error;
    fs::rename(FTemporary, FTarget, error);
    if (error) {
        throw EInstallerDownload(kCannotReplaceText);
    }
    FCommitted = true;
}

} // namespace korvane

/*
 * Runs the two update tasks over IUpdateHttp as chains of handlers. FetchNewerVersion fetches the
 * description, then its signature, and hands done a description only when both arrived, the
 * signature holds and the version is newer. DownloadInstaller streams the installer into a
 * TInstallerDownload shared by its handlers and commits it in the done handler.
 */
#include "update/UpdateCheck.h"

#include "update/InstallerDownload.h"

#include <memory>
#include <utility>

namespace korvane {

void FetchNewerVersion(IUpdateHttp& http, const TUpdateSettings& settings,
                       std::function<void(std::optional<TUpdateDescription>)> done) {
    // The first handler holds http by reference, so http must outlive this fetch; settings is
    // copied. A failed description fetch ends here without asking for the signature.
    http.FetchAtMost(
        settings.DescriptionUrl, kUpdateDescriptionMaxBytes,
        [&http, settings, done = std::move(done)](const IUpdateHttp::TEnd& end, std::string file) {
            if (!end.Ok()) {
                done(std::nullopt);
                return;
            }
            http.FetchAtMost(
                settings.SignatureUrl(), kUpdateSignatureMaxBytes,
                [settings, done, file = std::move(file)](const IUpdateHttp::TEnd& signatureEnd,
                                                         std::string signature) {
                    auto description =
                        signatureEnd.Ok()
                            ? ReadSignedDescription(file, signature, settings.PublicKeyPem)
                            : std::nullopt;
                    // A verified description that is not newer counts as none.
                    if (description && !IsNewerVersion(description->Version, settings.OwnVersion)) {
                        description.reset();
                    }
                    done(std::move(description));
                });
        });
}

void DownloadInstaller(IUpdateHttp& http, const TUpdateDescription& description,
                       const std::filesystem::path& folder,
                       std::function<void(std::int64_t, std::int64_t)> progress,
                       std::function<void(const TInstallerDownloadEnd&)> done) {
#ifdef _WIN32
    constexpr bool kWindows = true;
#else
    constexpr bool kWindows = false;
#endif
    // Shared by the handlers; the done handler releases the file (and with it any temporary
    // file) at once, not whenever the transfer lets go of its handlers.
    struct TState {
        std::unique_ptr<TInstallerDownload> File;
        std::int64_t Received = 0;
    };
    // Every copy of the handlers shares this one state, so Data and Done see the same file and
    // byte count.
    auto state = std::make_shared<TState>();
    try {
        state->File = std::make_unique<TInstallerDownload>(
            folder / InstallerFileName(description.DownloadUrl, kWindows), description.Sha256);
    } catch (const EInstallerDownload& error) {
        // When the temporary file cannot be made, done runs at once, before any transfer, with the
        // error text and no installer.
        done({{error.what()}, {}});
        return;
    }
    IUpdateHttp::TDownloadHandlers handlers;
    handlers.Data = [state](std::string_view data) -> std::string {
        // The file is gone only after Done has reset it; anything arriving then is dropped without
        // error.
        if (!state->File) {
            return {};
        }
        try {
            state->File->Write(data);
            state->Received += static_cast<std::int64_t>(data.size());
            return {};
        } catch (const EInstallerDownload& error) {
            return error.what();
        }
    };
    handlers.Progress = std::move(progress);
    handlers.Done = [state, done = std::move(done)](const IUpdateHttp::TEnd& end) {
        TInstallerDownloadEnd result{end, {}};
        // A transfer that ends well having written nothing, such as a 200 with an empty body,
        // reports kEmptyResponseText and commits nothing. A failed or cancelled transfer keeps its
        // own error and skips the commit.
        if (end.Ok() && state->Received == 0) {
            result.End.Error = kEmptyResponseText;
        } else if (end.Ok() && state->File) {
            try {
                state->File->Commit();
                result.Installer = state->File->Target();
            } catch (const EInstallerDownload& error) {
                result.End.Error = error.what();
            }
        }
        // Released before done runs, so the temporary file is already gone when the caller learns
        // of the end.
        state->File.reset();
        done(result);
    };
    http.Download(description.DownloadUrl, std::move(handlers));
}

} // namespace korvane

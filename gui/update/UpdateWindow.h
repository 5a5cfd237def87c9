#pragma once

#include "update/UpdateDescription.h"
#include "update/UpdateHttp.h"
#include "update/UpdateSettings.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvane {

// How a verified installer is started and the program then ended; tests and demos replace both.
struct TInstallerLaunch {
    // False when nothing could be started.
    std::function<bool(const std::filesystem::path&)> Start;
    // Ends the process at once, without the shutdown steps.
    std::function<void()> EndProgram;
};
TInstallerLaunch SystemInstallerLaunch();

// The update window: it checks again, offers a newer version (Yes/No) or says there is nothing
// new (OK); after Yes it downloads the installer with a progress bar and Cancel, then shows
// either the error in red with OK or "Installing update..." and starts the installer, which ends
// the program. It closes only through OK or No.
class TfmUpdate : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultOk = 1;
    static constexpr int kResultNo = 7;

    TfmUpdate(TUpdateSettings settings, std::shared_ptr<IUpdateHttp> http,
              TInstallerLaunch launch = SystemInstallerLaunch(), QWidget* parent = nullptr);
    ~TfmUpdate() override;

    // The window's states; the window moves through them by itself, the screenshots set them.
    void ShowChecking();
    void ShowOffer(const std::string& version);
    void ShowNothingNew();
    void ShowDownloading(int percent);
    void ShowError(const char* statusText, const QString& message);
    void ShowInstalling();

    bool Downloading() const { return FDownloading; }
    QLabel* StatusLine() const { return StatusText; }
    QLabel* ConfirmLine() const { return ConfirmText; }
    QProgressBar* ProgressBar() const { return DownloadProgress; }
    QPushButton* OkButton() const { return bOK; }
    QPushButton* CancelButton() const { return bCancel; }
    QPushButton* NoButton() const { return bNo; }
    QPushButton* YesButton() const { return bYes; }

    void bYesClick();
    void bCancelClick();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CheckTimerTimer();
    void DownloadProgressed(std::int64_t received, std::int64_t total);
    void DownloadFinished(const IUpdateHttp::TEnd& end, const std::filesystem::path& installer);
    void SetConfirm(const QString& text, bool error);

    QLabel* imgUpdate = nullptr;
    QLabel* StatusText = nullptr;
    QLabel* ConfirmText = nullptr;
    QProgressBar* DownloadProgress = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bNo = nullptr;
    QPushButton* bYes = nullptr;
    QTimer* CheckTimer = nullptr;

    TUpdateSettings FSettings;
    std::shared_ptr<IUpdateHttp> FHttp;
    TInstallerLaunch FLaunch;
    std::optional<TUpdateDescription> FOffer;
    bool FDownloading = false;
    bool FStop = false;
    // Handlers still pending when the window goes must not reach it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The quiet check at start-up: it asks the server in the background and opens the update window
// over the main window, dimmed, only when a newer version is offered. Nothing is shown otherwise.
void CheckForUpdates(QWidget* mainWindow, TUpdateSettings settings,
                     std::shared_ptr<IUpdateHttp> http,
                     TInstallerLaunch launch = SystemInstallerLaunch());

} // namespace korvane

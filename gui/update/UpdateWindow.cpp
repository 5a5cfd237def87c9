/*
 * Builds and drives the update dialog and the start-up check. The constructor lays out an icon,
 * two text lines, a progress bar and four hidden buttons, shows the checking state and starts a
 * timer whose first tick asks for a newer version; the answer leads to the offer or to nothing
 * new. Yes starts the installer download, whose progress and end come back through handlers
 * guarded by the shared FAlive flag, and a good end shows the installing state and hands the
 * installer to TInstallerLaunch. The Show methods decide which buttons are visible, and reject and
 * closeEvent read those buttons and the dialog's result to decide whether the window may go.
 */
#include "gui/update/UpdateWindow.h"

#include "gui/base/AppFonts.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/ModalWindows.h"
#include "gui/base/TranslationSupport.h"
#include "platform/InstallerStart.h"
#include "update/UpdateCheck.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace korvane {

namespace {

constexpr int kWidth = 538;
constexpr int kHeight = 110;
constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;

// Every button starts hidden at a fixed 90 by 26; the Show methods decide which appear.
QPushButton* MakeButton(const char* caption, QWidget* parent) {
    auto* button = new QPushButton(Tr(caption), parent);
    SetKvxButtonStyle(button);
    SetStyleSheet(button, TStyleSheet::ssAppDialogButton);
    button->setFont(AppFont(TFontFace::ffInterface, 12));
    button->setFixedSize(90, 26);
    button->hide();
    return button;
}

} // namespace

// EndProgram's std::_Exit with status 0 skips atexit handlers and static destructors.
TInstallerLaunch SystemInstallerLaunch() {
    return {
        [](const std::filesystem::path& installer) { return platform::StartInstaller(installer); },
        [] { std::_Exit(0); }};
}

TfmUpdate::TfmUpdate(TUpdateSettings settings, std::shared_ptr<IUpdateHttp> http,
                     TInstallerLaunch launch, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), FSettings(std::move(settings)),
      FHttp(std::move(http)), FLaunch(std::move(launch)) {
    setObjectName(QStringLiteral("fmUpdate"));
    setModal(true);
    setWindowTitle(Tr("Automatic Update"));
    setFixedSize(kWidth, kHeight);
    // The update window keeps its silver face under the application's dark look.
    setStyleSheet(QStringLiteral("#fmUpdate { background-color: %1; }")
                      .arg(QColor::fromRgba(kSilver).name()));

    auto* form = new QHBoxLayout(this);
    form->setContentsMargins(12, 10, 12, 8);
    form->setSpacing(12);
    imgUpdate = new QLabel(this);
    QPixmap picture;
    LoadBitmapFromResource(picture, "Info", QSize(48, 48));
    imgUpdate->setPixmap(picture);
    imgUpdate->setAlignment(Qt::AlignTop);
    form->addWidget(imgUpdate);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* ltBody = new QVBoxLayout;
    ltBody->setSpacing(4);
    StatusText = new QLabel(this);
    StatusText->setTextFormat(Qt::PlainText);
    StatusText->setFont(AppFont(TFontFace::ffInterface, 14));
    SetTextColor(StatusText, kBlack, true);
    ConfirmText = new QLabel(this);
    ConfirmText->setTextFormat(Qt::PlainText);
    ConfirmText->setFont(AppFont(TFontFace::ffInterface, 13));
    ConfirmText->setWordWrap(true);
    DownloadProgress = new QProgressBar(this);
    DownloadProgress->setRange(0, 100);
    DownloadProgress->setTextVisible(false);
    DownloadProgress->setFixedHeight(14);
    DownloadProgress->hide();
    ltBody->addWidget(StatusText);
    ltBody->addWidget(ConfirmText);
    ltBody->addStretch(1);
    ltBody->addWidget(DownloadProgress);
    column->addLayout(ltBody, 1);

    // OK and Cancel stand in the middle of the row, No at its right with Yes beside it.
    auto* ltButtons = new QHBoxLayout;
    ltButtons->setSpacing(8);
    bOK = MakeButton("OK", this);
    bCancel = MakeButton("Cancel", this);
    bNo = MakeButton("No", this);
    bYes = MakeButton("Yes", this);
    ltButtons->addStretch(1);
    ltButtons->addWidget(bOK);
    ltButtons->addWidget(bCancel);
    ltButtons->addStretch(1);
    ltButtons->addWidget(bYes);
    ltButtons->addWidget(bNo);
    column->addLayout(ltButtons);
    form->addLayout(column, 1);

    connect(bOK, &QPushButton::clicked, this, [this] { done(kResultOk); });
    connect(bNo, &QPushButton::clicked, this, [this] { done(kResultNo); });
    connect(bYes, &QPushButton::clicked, this, &TfmUpdate::bYesClick);
    connect(bCancel, &QPushButton::clicked, this, &TfmUpdate::bCancelClick);

    // The request is sent from the event loop on the timer's first tick, once the constructor has
    // returned and the window is built.
    ShowChecking();
    CheckTimer = new QTimer(this);
    CheckTimer->setInterval(2);
    connect(CheckTimer, &QTimer::timeout, this, &TfmUpdate::CheckTimerTimer);
    CheckTimer->start();
}

TfmUpdate::~TfmUpdate() {
    *FAlive = false;
    if (FDownloading) {
        FHttp->Cancel();
    }
}

void TfmUpdate::SetConfirm(const QString& text, bool error) {
    ConfirmText->setText(text);
    SetTextColor(ConfirmText, error ? kRed : kBlack);
    ConfirmText->show();
}

// OK shows disabled while checking, so reject finds no enabled way out and the window stays.
void TfmUpdate::ShowChecking() {
    StatusText->setText(Tr("Checking for updates…"));
    SetConfirm(Tr("Do You want to download and install this update?"), false);
    DownloadProgress->hide();
    for (auto* button : {bCancel, bNo, bYes}) {
        button->hide();
    }
    bOK->show();
    bOK->setEnabled(false);
}

// Yes and No take OK's place; OK is enabled while hidden, which reject skips because it checks
// visibility first.
void TfmUpdate::ShowOffer(const std::string& version) {
    StatusText->setText(Tr("New version available: ") + QLatin1Char(' ') +
                        QString::fromStdString(version));
    SetConfirm(Tr("Do You want to download and install this update?"), false);
    bOK->hide();
    bYes->show();
    bNo->show();
    bOK->setEnabled(true);
}

// Only OK is offered, so Escape clicks it.
void TfmUpdate::ShowNothingNew() {
    StatusText->setText(Tr("There are no new updates"));
    bOK->show();
    bOK->setEnabled(true);
}

// Cancel is the only visible button, so Escape in reject reaches it.
void TfmUpdate::ShowDownloading(int percent) {
    StatusText->setText(Tr("Downloading the update ..."));
    for (auto* widget : std::initializer_list<QWidget*>{ConfirmText, bYes, bNo, bOK}) {
        widget->hide();
    }
    bCancel->show();
    DownloadProgress->setValue(percent);
    DownloadProgress->show();
}

// statusText is a key passed through Tr; message is already final text and is shown in red.
void TfmUpdate::ShowError(const char* statusText, const QString& message) {
    StatusText->setText(Tr(statusText));
    SetConfirm(message, true);
    DownloadProgress->hide();
    bCancel->hide();
    bOK->show();
    bOK->setEnabled(true);
}

void TfmUpdate::ShowInstalling() {
    StatusText->setText(Tr("Installing update..."));
    DownloadProgress->hide();
}

void TfmUpdate::CheckTimerTimer() {
    // Stopped at once so the check runs only once. The handler holds its own copy of FAlive, so an
    // answer after the window is gone finds false and returns without touching it.
    CheckTimer->stop();
    FetchNewerVersion(*FHttp, FSettings,
                      [this, alive = FAlive](std::optional<TUpdateDescription> offer) {
                          if (!*alive) {
                              return;
                          }
                          FOffer = std::move(offer);
                          if (FOffer) {
                              ShowOffer(FOffer->Version);
                          } else {
                              ShowNothingNew();
                          }
                      });
}

void TfmUpdate::bYesClick() {
    // A second press while the first download runs starts nothing.
    if (FDownloading || !FOffer) {
        return;
    }
    // FStop is reset so a cancel from an earlier download does not mark this one as stopped.
    FDownloading = true;
    FStop = false;
    ShowDownloading(0);
    DownloadInstaller(
        *FHttp, *FOffer, FSettings.InstallerFolder,
        [this, alive = FAlive](std::int64_t received, std::int64_t total) {
            if (*alive) {
                DownloadProgressed(received, total);
            }
        },
        [this, alive = FAlive](const TInstallerDownloadEnd& end) {
            if (*alive) {
                DownloadFinished(end.End, end.Installer);
            }
        });
}

void TfmUpdate::DownloadProgressed(std::int64_t received, std::int64_t total) {
    // Nothing is drawn for an unknown length (-1) or while the bar is hidden. Example: 3,000,000
    // of 12,000,000 bytes gives 25; the multiply happens in 64 bits before the divide, so large
    // sizes do not overflow.
    if (!DownloadProgress->isVisible() || total <= 0) {
        return;
    }
    const auto percent = static_cast<int>(received * 100 / total);
    if (percent != DownloadProgress->value()) {
        DownloadProgress->setValue(percent);
    }
}

void TfmUpdate::DownloadFinished(const IUpdateHttp::TEnd& end,
                                 const std::filesystem::path& installer) {
    FDownloading = false;
    // A pressed Cancel counts as failure even if the transfer still ended well; a cancelled end
    // shows the heading with an empty message.
    if (FStop || !end.Ok()) {
        ShowError("Error downloading update:", end.Cancelled ? QString() : Tr(end.Error));
        return;
    }
    ShowInstalling();
    // The installing state is drawn before the launch, since EndProgram ends the process before
    // the event loop would run again.
    StatusText->repaint();
    QApplication::processEvents();
    if (FLaunch.Start(installer)) {
        FLaunch.EndProgram();
    }
}

void TfmUpdate::bCancelClick() {
    // With no download running, Cancel closes the window like OK.
    if (!FDownloading) {
        done(kResultOk);
        return;
    }
    FStop = true;
    // The end arrives later through DownloadFinished, which sees FStop and shows the error state.
    FHttp->Cancel();
}

void TfmUpdate::reject() {
    // Escape takes the way out the window offers: No to an offer, Cancel for a download, OK to an
    // answer. While it checks or installs there is none, and it stays.
    for (auto* way : {bNo, bCancel, bOK}) {
        // No is tried before OK because ShowOffer leaves OK enabled but hidden.
        if (!way->isHidden() && way->isEnabled()) {
            way->click();
            return;
        }
    }
}

void TfmUpdate::closeEvent(QCloseEvent* event) {
    // Only a result of OK or No, which done sets before closing, lets the window go; any other
    // close request is ignored.
    if (result() == kResultOk || result() == kResultNo) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void CheckForUpdates(QWidget* mainWindow, TUpdateSettings settings,
                     std::shared_ptr<IUpdateHttp> http, TInstallerLaunch launch) {
    // The handler holds copies of http, settings and launch, so the object serving the probe stays
    // alive until the answer and is then handed to the window.
    auto& probe = *http;
    FetchNewerVersion(probe, settings,
                      [window = QPointer<QWidget>(mainWindow), settings, http,
                       launch](std::optional<TUpdateDescription> offer) {
                          if (!offer || window.isNull()) {
                              return;
                          }
                          // Shown after the probe's handler has returned, so the probe's transfer
                          // is done.
                          QTimer::singleShot(0, window, [window, settings, http, launch] {
                              // The window lives on this stack frame while ExecFaded runs; the
                              // callback passed to it centres the window on the main window. The
                              // window runs its own check again before offering.
                              TfmUpdate update(settings, http, launch, window);
                              ExecFaded(update, [&update, &window] {
                                  update.move(window->geometry().center() - update.rect().center());
                              });
                          });
                      });
}

} // namespace korvane

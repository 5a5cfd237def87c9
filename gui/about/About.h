#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace korvane {

class TLinkText;

// The About window: logo, product name with version and release date (the name is a link to the
// web site), a link that copies the product information to the clipboard with a confirmation
// callout for two seconds, links that check for updates and show the welcome page again (both
// close the window for the caller to act), a link to the third-party licences, and "OK". It dims
// the main window while it is open.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultOk = 1;
    // The window closed to let the caller run what the user asked for.
    static constexpr int kResultCheckForUpdates = 2;
    static constexpr int kResultShowWelcome = 3;

    // Creates, shows modally and frees the window; kResultOk when closed with "OK" or the close
    // picture. "Check for updates" is offered only when the program may check.
    static int ShowForm(QWidget* parent = nullptr, bool offerUpdateCheck = false);

    explicit TfmAbout(QWidget* parent = nullptr, bool offerUpdateCheck = false);

    void UpdateInfo();
    // The three CR LF-ended lines that go to the clipboard.
    static QString ProductInformation();

    void lCopyToClipboardClick();
    // Opens the licences window over this one, without waiting for it.
    void lThirdPartyLicencesClick();
    void ClipTimerTimer();

    TLinkText* VersionLine() const { return txtVersion; }
    QWidget* ClipCallout() const { return cplClip; }
    QTimer* ClipTimer() const { return FClipTimer; }
    QPushButton* OkButton() const { return btnOK; }
    QLabel* ThirdPartyLink() const { return lThirdPartyLicences; }
    QLabel* CheckForUpdatesLink() const { return lCheckForUpdates; }
    QLabel* WelcomePageLink() const { return lWelcomePage; }

protected:
    void reject() override { done(1); }
    // Escape closes the clipboard callout first, then the window.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOKClick();

    QLabel* lbCaption = nullptr;
    QPushButton* imgCapClose = nullptr;
    QLabel* lCopyToClipboard = nullptr;
    QLabel* lThirdPartyLicences = nullptr;
    QLabel* lCheckForUpdates = nullptr;
    QLabel* lWelcomePage = nullptr;
    QWidget* cplClip = nullptr;
    QLabel* txtClip = nullptr;
    QTimer* FClipTimer = nullptr;
    QPushButton* btnOK = nullptr;
    TLinkText* txtVersion = nullptr;
    QLabel* txtFooter = nullptr;
};

} // namespace korvane

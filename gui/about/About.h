#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace korvane {

class TLinkText;

// The About window: logo, product name with version and release date (the name is a link to the
// web site), a link that copies the product information to the clipboard with a confirmation
// callout for two seconds, a link to the third-party licences, and "OK". It dims the main window
// while it is open.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    // Creates, shows modally and frees the window; 1 when closed with "OK" or the close picture.
    static int ShowForm(QWidget* parent = nullptr);

    explicit TfmAbout(QWidget* parent = nullptr);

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

protected:
    void reject() override { done(1); }
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOKClick();

    QLabel* lbCaption = nullptr;
    QPushButton* imgCapClose = nullptr;
    QLabel* lCopyToClipboard = nullptr;
    QLabel* lThirdPartyLicences = nullptr;
    QWidget* cplClip = nullptr;
    QLabel* txtClip = nullptr;
    QTimer* FClipTimer = nullptr;
    QPushButton* btnOK = nullptr;
    TLinkText* txtVersion = nullptr;
    QLabel* txtFooter = nullptr;
};

} // namespace korvane

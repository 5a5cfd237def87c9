/*
 * Builds and runs the frameless, fixed-size About dialog: a caption bar with its own close button,
 * the logo, a version line whose product name is a web link, clickable labels and an OK button.
 * Label clicks reach the dialog through its event filter, which either acts in place or closes the
 * dialog with a result code telling the caller what to run next. Copying the product information
 * shows a callout bubble above the copy link, which a timer or Escape hides. ShowForm centres a
 * dialog over its parent and runs it through ExecFaded, whose callback fills the version line.
 */
#include "gui/about/About.h"

#include "common/CommonUtils.h"
#include "gui/about/LicencesDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/LinkText.h"
#include "gui/base/ModalWindows.h"
#include "gui/base/TranslationSupport.h"
#include "platform/ShellActions.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace korvane {

namespace {

// The dialog's fixed size; ShowForm uses the same two values to centre it over its parent.
constexpr int kWidth = 440;
constexpr int kHeight = 478;
// Callout layout in pixels: the widest box, the height per estimated text line, the pointer's size
// and the text's inner margins, the top margin being split above and below the text.
constexpr int kCalloutWidth = 300;
constexpr int kCalloutLineHeight = 27;
constexpr int kPointerLength = 10;
constexpr int kPointerWidth = 10;
constexpr int kClipMarginSide = 5;
constexpr int kClipMarginTop = 10;
const QString kProductName = QStringLiteral("Korvane");

// The confirmation bubble: a rounded box with a pointer in the middle of its lower edge. The
// pointer hangs below the box.
class TCallout : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The box takes all of the height but the pointer's length and one pixel. The half-pixel
        // offsets put the one-pixel pen on pixel centres so edges stay sharp. For a widget 64 high
        // the box spans 0.5 to 53.5 and the tip sits at 63.5.
        const double boxHeight = height() - kPointerLength - 1.0;
        const QRectF box(0.5, 0.5, width() - 1.0, boxHeight);
        QPainterPath path;
        path.addRoundedRect(box, 5, 5);
        // Centres the pointer's base on the lower edge of the box.
        const double left = (width() - kPointerWidth) / 2.0;
        QPainterPath pointer;
        pointer.moveTo(left, boxHeight);
        pointer.lineTo(left + kPointerWidth / 2.0, height() - 0.5);
        pointer.lineTo(left + kPointerWidth, boxHeight);
        pointer.closeSubpath();
        // Uniting the shapes draws one outline, with no stroke across the pointer's base.
        path = path.united(pointer);
        painter.setPen(QPen(QColor(colors::kCalloutStroke), 1));
        painter.setBrush(QColor(colors::kCalloutFill));
        painter.drawPath(path);
    }
};

QString ReleaseDateText() {
    // Converts the calendar date to a QDate and formats it in the system locale's short form; the
    // month and day pass through unsigned, the conversion their types offer.
    const auto date = GetReleaseDate();
    const QDate qdate(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                      static_cast<int>(unsigned(date.day())));
    return QLocale::system().toString(qdate, QLocale::ShortFormat);
}

} // namespace

TfmAbout::TfmAbout(QWidget* parent, bool offerUpdateCheck)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fmAbout"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    SetStyleSheet(this, TStyleSheet::ssAboutWindow);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(2, 2, 2, 10);
    formLayout->setSpacing(0);

    auto* rcCaption = new QWidget(this);
    rcCaption->setObjectName(QStringLiteral("rcCaption"));
    // Lets the style sheet paint this plain widget's background.
    rcCaption->setAttribute(Qt::WA_StyledBackground);
    rcCaption->setFixedHeight(30);
    auto* captionLayout = new QHBoxLayout(rcCaption);
    captionLayout->setContentsMargins(10, 0, 0, 0);
    lbCaption = new QLabel(QStringLiteral("About"), rcCaption);
    lbCaption->setFont(AppFont(TFontFace::ffAbout, 14));
    SetTextColor(lbCaption, colors::kWhite);
    captionLayout->addWidget(lbCaption);
    captionLayout->addStretch(1);
    imgCapClose = new QPushButton(rcCaption);
    imgCapClose->setObjectName(QStringLiteral("imgCapClose"));
    imgCapClose->setFixedSize(30, 30);
    imgCapClose->setCursor(Qt::PointingHandCursor);
    imgCapClose->setFocusPolicy(Qt::NoFocus);
    QPixmap closePicture;
    LoadBitmapFromResource(closePicture, "CloseWindow", QSize(24, 24));
    imgCapClose->setIcon(QIcon(closePicture));
    imgCapClose->setIconSize(QSize(24, 24));
    // The close picture gives the same result as OK.
    connect(imgCapClose, &QPushButton::clicked, this, &TfmAbout::btnOKClick);
    captionLayout->addWidget(imgCapClose);
    formLayout->addWidget(rcCaption);

    formLayout->addSpacing(20);
    auto* imgMain = new QLabel(this);
    QPixmap logo;
    LoadBitmapFromResource(logo, "Logo", QSize(316, 79));
    imgMain->setPixmap(logo);
    imgMain->setFixedHeight(79);
    imgMain->setAlignment(Qt::AlignCenter);
    formLayout->addWidget(imgMain);
    formLayout->addSpacing(24);
    txtVersion = new TLinkText(this);
    txtVersion->setFont(AppFont(TFontFace::ffAbout, 14));
    txtVersion->SetTextColor(QColor(colors::kDimText));
    // UpdateInfo makes only the product name a link; clicking it opens the web site.
    connect(txtVersion, &TLinkText::LinkClick, this, [] { platform::OpenUrl(GetWebSiteUrl()); });
    formLayout->addWidget(txtVersion, 0, Qt::AlignHCenter);
    formLayout->addStretch(1);

    lCopyToClipboard =
        new QLabel(QStringLiteral("Copy product information to the clipboard"), this);
    lCopyToClipboard->setFont(AppFont(TFontFace::ffAbout, 14));
    SetTextColor(lCopyToClipboard, colors::kAboutLink);
    lCopyToClipboard->setAlignment(Qt::AlignCenter);
    lCopyToClipboard->setCursor(Qt::PointingHandCursor);
    // Labels have no click signal, so clicks on each link label are caught in eventFilter.
    lCopyToClipboard->installEventFilter(this);
    formLayout->addWidget(lCopyToClipboard);
    formLayout->addSpacing(8);
    const auto smallLink = [this](const char* text, const char* name) {
        auto* link = new QLabel(QString::fromLatin1(text), this);
        link->setObjectName(QString::fromLatin1(name));
        link->setFont(AppFont(TFontFace::ffAbout, 12));
        SetTextColor(link, colors::kAboutLink);
        link->setAlignment(Qt::AlignCenter);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
        return link;
    };
    auto* actions = new QHBoxLayout;
    actions->setSpacing(24);
    actions->addStretch(1);
    // When the update check is not offered, the label is never made and its pointer stays null,
    // which eventFilter allows for.
    if (offerUpdateCheck) {
        lCheckForUpdates = smallLink("Check for updates", "lCheckForUpdates");
        actions->addWidget(lCheckForUpdates);
    }
    lWelcomePage = smallLink("Show the welcome page", "lWelcomePage");
    actions->addWidget(lWelcomePage);
    actions->addStretch(1);
    formLayout->addLayout(actions);
    formLayout->addSpacing(8);
    lThirdPartyLicences = new QLabel(QStringLiteral("Third-party licences"), this);
    lThirdPartyLicences->setObjectName(QStringLiteral("lThirdPartyLicences"));
    lThirdPartyLicences->setFont(AppFont(TFontFace::ffAbout, 12));
    SetTextColor(lThirdPartyLicences, colors::kAboutLink);
    lThirdPartyLicences->setAlignment(Qt::AlignCenter);
    lThirdPartyLicences->setCursor(Qt::PointingHandCursor);
    lThirdPartyLicences->installEventFilter(this);
    formLayout->addWidget(lThirdPartyLicences);
    formLayout->addSpacing(20);

    auto* ltOkBtn = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFixedSize(108, 40);
    btnOK->setFont(AppFont(TFontFace::ffAbout, 20));
    btnOK->setCursor(Qt::PointingHandCursor);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfmAbout::btnOKClick);
    ltOkBtn->addStretch(1);
    ltOkBtn->addWidget(btnOK);
    ltOkBtn->addStretch(1);
    formLayout->addLayout(ltOkBtn);
    formLayout->addSpacing(24);

    txtFooter = new QLabel(this);
    txtFooter->setFont(AppFont(TFontFace::ffAbout, 14));
    SetTextColor(txtFooter, colors::kDimText);
    txtFooter->setAlignment(Qt::AlignCenter);
    formLayout->addWidget(txtFooter);

    // The callout is a child of the dialog laid over the other controls and stays hidden until a
    // copy.
    cplClip = new TCallout(this);
    txtClip = new QLabel(cplClip);
    txtClip->setFont(AppFont(TFontFace::ffInterface, 12));
    SetTextColor(txtClip, colors::kDarkText);
    txtClip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtClip->setWordWrap(true);
    txtClip->setTextFormat(Qt::PlainText);
    FClipTimer = new QTimer(this);
    // Two seconds; each copy restarts the count, and ClipTimerTimer stops the timer at its first
    // timeout.
    FClipTimer->setInterval(2000);
    connect(FClipTimer, &QTimer::timeout, this, &TfmAbout::ClipTimerTimer);

    // Translates the texts set so far; the footer text is set afterwards.
    TranslateTextObjects(this);
    txtFooter->setText(QStringLiteral("\u00A9 2026 ") + kProductName);
    cplClip->hide();
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event) {
    // Only the link labels are handled here; any other object goes on to QDialog.
    const bool link = watched == lCopyToClipboard || watched == lThirdPartyLicences ||
                      (lCheckForUpdates != nullptr && watched == lCheckForUpdates) ||
                      watched == lWelcomePage;
    // Acts on the left button's release; other buttons and other events pass through.
    if (link && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lCopyToClipboard) {
            lCopyToClipboardClick();
        } else if (watched == lThirdPartyLicences) {
            lThirdPartyLicencesClick();
        } else if (watched == lWelcomePage) {
            // These two close the dialog with codes asking the caller to show the welcome page or
            // check for updates; the last branch can only be the update link.
            done(kResultShowWelcome);
        } else {
            done(kResultCheckForUpdates);
        }
        // Consumed, so the label itself does not get the release.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmAbout::UpdateInfo() {
    setWindowTitle(Tr("About"));
    // Rebuilt on each call from translated words, the version and the localised release date:
    // name, separator, version, then the date in brackets.
    txtVersion->SetText(kProductName + QStringLiteral(" | ") + Tr("Version") +
                        QStringLiteral(": ") + QString::fromStdString(GetProgramFileVersion()) +
                        QStringLiteral(" (") + ReleaseDateText() + QStringLiteral(")"));
    // Drops any earlier link range, then makes the first kProductName.size() characters, the
    // product name at the line's start, the link, in the dim text colour.
    txtVersion->ClearLinkRange();
    txtVersion->SetLinkRange(0, static_cast<int>(kProductName.size()), QColor(colors::kDimText));
}

QString TfmAbout::ProductInformation() {
    // Lines end with CR LF on every platform; the last line is the operating system's version
    // text.
    return QStringLiteral("Product: ") + kProductName + QStringLiteral("\r\nBuild: ") +
           QString::fromStdString(GetProgramFileVersion()) + QStringLiteral("\r\n") +
           QString::fromStdString(GetOSVersionText()) + QStringLiteral("\r\n");
}

void TfmAbout::lCopyToClipboardClick() {
    auto* clipboard = QGuiApplication::clipboard();
    // Without a clipboard nothing is copied and no callout shows.
    if (clipboard == nullptr) {
        return;
    }
    clipboard->setText(ProductInformation());
    txtClip->setText(Tr("The product information has been successfully copied to the clipboard."));
    // Estimates the line count from the text's single-line width: 450 pixels of text in a
    // 300-pixel box gives ceil(1.5) = 2 lines, 54 pixels high.
    const int textWidth = txtClip->fontMetrics().horizontalAdvance(txtClip->text());
    int calloutWidth = kCalloutWidth;
    int calloutHeight =
        kCalloutLineHeight * static_cast<int>(std::ceil(textWidth / double(kCalloutWidth)));
    // Measures the text wrapped at the box width less both side margins, with unbounded height.
    const QRect textBounds(0, 0, calloutWidth - 2 * kClipMarginSide, INT_MAX);
    const QRect wrapped =
        txtClip->fontMetrics().boundingRect(textBounds, Qt::TextWordWrap, txtClip->text());
    // A text narrower than the box shrinks it to the wrapped width plus the two side margins, so
    // 280 becomes 290.
    if (wrapped.width() < calloutWidth) {
        calloutWidth = wrapped.width() + 10;
    }
    // The box never cuts its own text off, whatever font the system substitutes.
    calloutHeight = std::max(calloutHeight, wrapped.height() + kClipMarginTop + 2);
    // Above the link, in the empty band under the version line, pointing down at the link: there
    // it hides none of the window's controls, OK included, while it shows.
    const int bottom = lCopyToClipboard->geometry().top() - 2;
    // Centred horizontally. The widget's height adds the pointer, so for a box 54 high its top is
    // at bottom minus 64 and the pointer ends at bottom, two pixels above the link.
    cplClip->setGeometry((width() - calloutWidth) / 2, bottom - calloutHeight - kPointerLength,
                         calloutWidth, calloutHeight + kPointerLength);
    // The text sits inside the box, inset by the side margin and half the top margin, and never
    // over the pointer.
    txtClip->setGeometry(kClipMarginSide, kClipMarginTop / 2, calloutWidth - 2 * kClipMarginSide,
                         calloutHeight - kClipMarginTop);
    // raise keeps the callout in front of the sibling controls it overlaps.
    cplClip->show();
    cplClip->raise();
    FClipTimer->start();
}

void TfmAbout::lThirdPartyLicencesClick() {
    auto* licences = new TfmLicences(this);
    // Qt deletes it when it closes; open shows it modal to this window and returns at once, so no
    // result is awaited.
    licences->setAttribute(Qt::WA_DeleteOnClose);
    licences->open();
}

void TfmAbout::ClipTimerTimer() {
    // Stopping keeps the timer from firing again while the callout is hidden; the next copy starts
    // it anew.
    FClipTimer->stop();
    cplClip->hide();
}

void TfmAbout::keyPressEvent(QKeyEvent* event) {
    // A bare Escape while the callout shows only hides the callout. Otherwise QDialog handles the
    // key, and its Escape handling calls reject, which closes with 1.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        cplClip->isVisible()) {
        ClipTimerTimer();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmAbout::btnOKClick() {
    done(1);
}

void TfmAbout::paintEvent(QPaintEvent* event) {
    // The border is drawn over the styled background; centred on a rectangle inset by one pixel,
    // the 2-pixel pen covers exactly the outermost two pixels.
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(colors::kAboutFrame), 2));
    painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
}

int TfmAbout::ShowForm(QWidget* parent, bool offerUpdateCheck) {
    // Without a parent, the main window from MainWindowOf is used as the parent.
    TfmAbout window(parent != nullptr ? parent : MainWindowOf(nullptr), offerUpdateCheck);
    // Centres the fixed-size window over the parent's geometry; with no parent at all, Qt's
    // placement stands.
    if (const auto* main = window.parentWidget()) {
        const auto frame = main->geometry();
        window.move(frame.left() + (frame.width() - kWidth) / 2,
                    frame.top() + (frame.height() - kHeight) / 2);
    }
    // ExecFaded gets a callback that fills the title and version line through UpdateInfo; its
    // return value is the dialog's result.
    return ExecFaded(window, [&window] { window.UpdateInfo(); });
}

} // namespace korvane

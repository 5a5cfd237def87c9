/*
 * Builds the welcome page: a background picture on the left, a content column with the title,
 * headline, Continue button and the don't-show-again box, and below them a version footer, a
 * one-pixel separator and a recommendation whose "click here" starts the disk tool. The texts that
 * differ between Windows and other systems are chosen at run time, and UpdateTranslation
 * recomputes the translated link range and the footer. On each resize FrameResized sizes the
 * picture and the spacer that keeps the column clear of it, and narrows the title band on short
 * pages. The check box reports the inverse of its state through ShowAtStartChanged, and
 * SetShownAtStart sets it without emitting.
 */
#include "gui/welcome/WelcomeFrame.h"

#include "common/CommonUtils.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/LinkText.h"
#include "gui/base/TranslationSupport.h"
#include "platform/ShellActions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QOperatingSystemVersion>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// Windows' own tool optimises and defragments the drives; elsewhere the link opens the desktop's
// disk utility, which checks their health.
bool OnWindows() {
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

const char* Headline() {
    return OnWindows() ? "Find and remove large files on your Windows PC!"
                       : "Find and remove large files on your computer!";
}

const char* Recommendation() {
    return OnWindows()
               ? "To maximize the lifespan of your disks and to maintain their maximum "
                 "performance, "
                 "we strongly recommend that you optimize and defragment them regularly. Please "
                 "click here to do it right now."
               : "To maximize the lifespan of your disks and to maintain their maximum "
                 "performance, "
                 "we recommend that you check their health regularly. Please click here to open "
                 "the disk utility.";
}

// The page as designed; on a shorter screen its title band gives way.
constexpr int kDesignHeight = 520;
constexpr int kTitleHeight = 121;

} // namespace

// Shown in an error dialog when the link finds no disk tool to start.
const char* const TfrWelcomeFrame::kNoDiskUtility =
    "No disk utility could be started. Install one, such as GNOME Disks, to check your disks.";

TfrWelcomeFrame::TfrWelcomeFrame(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frWelcome"));
    setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(this, TStyleSheet::ssWelcomePage);
    // Pages shorter than kDesignHeight are handled in FrameResized by narrowing the title band.
    setMinimumSize(FitToScreen(QSize(790, kDesignHeight)));

    imgBackground = new QLabel(this);
    imgBackground->setObjectName(QStringLiteral("imgBackground"));
    // Scaled contents stretch the picture to the geometry FrameResized gives it.
    imgBackground->setScaledContents(true);
    QPixmap background;
    LoadBitmapFromResource(background, "WelcomeBackground", QSize(408, 500));
    imgBackground->setPixmap(background);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("ltContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 20, 20, 0);
    contentLayout->setSpacing(0);

    txtWelcome = new QLabel(QStringLiteral("Welcome!"), content);
    txtWelcome->setObjectName(QStringLiteral("txtWelcome"));
    txtWelcome->setFont(AppFont(TFontFace::ffTitle, 64));
    SetTextColor(txtWelcome, colors::kWhite);
    txtWelcome->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Starts at the design height; FrameResized changes it with the page's height.
    txtWelcome->setFixedHeight(kTitleHeight);
    contentLayout->addWidget(txtWelcome);

    txtInfo = new QLabel(QString::fromLatin1(Headline()), content);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setFont(AppFont(TFontFace::ffInterface, 18));
    SetTextColor(txtInfo, colors::kSilverText);
    txtInfo->setAlignment(Qt::AlignCenter);
    txtInfo->setWordWrap(true);
    txtInfo->setMinimumHeight(50);
    contentLayout->addWidget(txtInfo);
    // Gives way first on a short screen.
    contentLayout->addItem(new QSpacerItem(0, 50, QSizePolicy::Minimum, QSizePolicy::Preferred));

    btnContinue = new QPushButton(QStringLiteral("Continue"), content);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnContinue->setMinimumSize(193, 42);
    btnContinue->setFont(AppFont(TFontFace::ffInterface, 22));
    btnContinue->setCursor(Qt::PointingHandCursor);
    SetStyleSheet(btnContinue, TStyleSheet::ssWelcomeContinue);
    connect(btnContinue, &QPushButton::clicked, this, &TfrWelcomeFrame::ButtonClick);
    // Enter presses Continue, and focus given to the page goes to the button.
    btnContinue->setDefault(true);
    setFocusProxy(btnContinue);
    contentLayout->addWidget(btnContinue, 0, Qt::AlignHCenter);
    contentLayout->addSpacing(14);
    chkDontShowAgain = new QCheckBox(QStringLiteral("Don't show this page again"), content);
    chkDontShowAgain->setObjectName(QStringLiteral("chkDontShowAgain"));
    chkDontShowAgain->setFont(AppFont(TFontFace::ffInterface, 12));
    SetTextColor(chkDontShowAgain, colors::kSilverText);
    chkDontShowAgain->setCursor(Qt::PointingHandCursor);
    connect(chkDontShowAgain, &QCheckBox::toggled, this,
            [this](bool ticked) { emit ShowAtStartChanged(!ticked); });
    contentLayout->addWidget(chkDontShowAgain, 0, Qt::AlignHCenter);
    contentLayout->addStretch(1);

    txtFooter = new QLabel(content);
    SetTextColor(txtFooter, colors::kSilverText);
    txtFooter->setFont(AppFont(TFontFace::ffInterface, 12));
    txtFooter->setAlignment(Qt::AlignRight);

    lBottom = new QWidget(this);
    lBottom->setFixedHeight(1);
    lBottom->setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(lBottom, TStyleSheet::ssWelcomeSeparator);

    txtWeRecommend = new TLinkText(this);
    txtWeRecommend->setObjectName(QStringLiteral("txtWeRecommend"));
    txtWeRecommend->setFont(AppFont(TFontFace::ffInterface, 13.5));
    txtWeRecommend->SetTextColor(QColor(colors::kWhite));
    txtWeRecommend->SetWordWrap(true);
    connect(txtWeRecommend, &TLinkText::LinkClick, this, &TfrWelcomeFrame::txtWeRecommendClick);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 10);
    pageLayout->setSpacing(6);
    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    // This zero spacing is the spacer at index 0 of upper; FrameResized widens it to the picture's
    // width, so the content column starts right of the picture.
    upper->addSpacing(0);
    upper->addWidget(content, 1);
    pageLayout->addLayout(upper, 1);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(20, 0, 20, 0);
    footerRow->addWidget(txtFooter);
    pageLayout->addLayout(footerRow);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->setContentsMargins(20, 0, 20, 0);
    separatorRow->addWidget(lBottom);
    pageLayout->addLayout(separatorRow);
    auto* recommendRow = new QHBoxLayout;
    recommendRow->setContentsMargins(21, 0, 20, 0);
    recommendRow->addWidget(txtWeRecommend);
    pageLayout->addLayout(recommendRow);
    // Kept so FrameResized can reach that spacer through itemAt(0).
    FContentLayout = upper;

    // The picture sits outside the layouts by its own geometry and overlaps them, so it is lowered
    // behind the content.
    imgBackground->lower();
    UpdateTranslation();
}

void TfrWelcomeFrame::UpdateTranslation() {
    TranslateTextObjects(this);
    const auto text = Tr(Recommendation());
    const auto phrase = Tr("click here");
    txtWeRecommend->SetText(text);
    // The link goes where the translated phrase stands in the translated sentence; a translation
    // that lacks the phrase gives -1 from indexOf.
    txtWeRecommend->SetLinkRange(static_cast<int>(text.indexOf(phrase)),
                                 static_cast<int>(phrase.size()), QColor(colors::kWelcomeLink));
    txtFooter->setText(QStringLiteral("Korvane ") +
                       QString::fromStdString(GetProgramFileVersion()));
}

void TfrWelcomeFrame::SetShownAtStart(bool shown) {
    // The blocker keeps setChecked from emitting toggled, so applying the stored choice is not
    // sent back as a change; it releases at the end of scope.
    const QSignalBlocker quiet(chkDontShowAgain);
    chkDontShowAgain->setChecked(!shown);
}

int TfrWelcomeFrame::LinkPosition() const {
    return txtWeRecommend->LinkPosition();
}

int TfrWelcomeFrame::LinkLength() const {
    return txtWeRecommend->LinkLength();
}

void TfrWelcomeFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResized();
}

void TfrWelcomeFrame::FrameResized() {
    // Halves round to even, as the page's design rule asks.
    const int pictureWidth = static_cast<int>(std::nearbyint(width() / 2.0 * 0.9));
    // Placed 20 px down, filling the rest of the height, outside any layout.
    imgBackground->setGeometry(0, 20, pictureWidth, height() - 20);
    // Relies on item 0 of FContentLayout being the spacer added in the constructor.
    FContentLayout->itemAt(0)->spacerItem()->changeSize(pictureWidth, 0);
    // The title's band narrows by what the page lacks of its designed height, down to one line.
    const int titleHeight = kTitleHeight - std::max(0, kDesignHeight - height());
    // Example: height 480 lacks 40 px, so the band is 121 - 40 = 81; at 520 or more it stays 121,
    // and it never drops below one line of the title's font.
    txtWelcome->setFixedHeight(std::max(titleHeight, txtWelcome->fontMetrics().height()));
    // Changing a spacer's size does not relayout by itself; invalidate makes the layout take the
    // new width.
    FContentLayout->invalidate();
}

void TfrWelcomeFrame::txtWeRecommendClick() {
    // The dialog appears only when StartDiskUtility reports failure.
    if (!platform::StartDiskUtility()) {
        TAppDialog::ShowMsgDialog(mtError, kNoDiskUtility, {"OK"}, 1, false);
    }
}

} // namespace korvane

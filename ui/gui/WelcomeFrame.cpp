/*
 * Builds the welcome page: a background picture on the left, a heading, an information line, a
 * Continue button, a footer with the program's version, a thin separator and a recommendation in
 * which one phrase is a link. The picture is in no layout. On every resize, FrameResized places it
 * by hand and widens a spacer at the front of the upper row to the same width, so the content
 * column starts where the picture ends. All texts are set by UpdateTranslation, which the
 * constructor calls last and which can be called again to change the language.
 */
#include "ui/gui/WelcomeFrame.h"

#include "common/CommonUtils.h"
#include "common/gui/TranslationSupport.h"
#include "platform/ShellActions.h"
#include "ui/gui/AppStyle.h"
#include "ui/gui/ControlUtils.h"
#include "ui/gui/LinkText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace korvane {

namespace {

// Passed through Tr as a whole; its translation must contain the translated "click here", since
// the link range is found by searching for that phrase.
constexpr char kRecommendation[] =
    "To maximize the lifespan of your disks and to maintain their maximum performance, we strongly "
    "recommend that you optimize and defragment them regularly. Please click here to do it right "
    "now.";

} // namespace

TfrWelcomeFrame::TfrWelcomeFrame(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frWelcome"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frWelcome { background-color: #292C32; }"));
    setMinimumSize(790, 520);

    imgBackground = new QLabel(this);
    imgBackground->setObjectName(QStringLiteral("imgBackground"));
    // Stretches the pixmap to whatever geometry FrameResized gives the label.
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
    txtWelcome->setFont(AppFont(QStringLiteral("Arial"), 64));
    txtWelcome->setStyleSheet(QStringLiteral("color: white;"));
    txtWelcome->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    txtWelcome->setFixedHeight(121);
    contentLayout->addWidget(txtWelcome);

    txtInfo =
        new QLabel(QStringLiteral("Find and remove large files on your Windows PC!"), content);
    txtInfo->setFont(AppFont(QStringLiteral("Tahoma"), 18));
    txtInfo->setStyleSheet(QStringLiteral("color: silver;"));
    txtInfo->setAlignment(Qt::AlignCenter);
    txtInfo->setWordWrap(true);
    txtInfo->setMinimumHeight(50);
    contentLayout->addWidget(txtInfo);
    contentLayout->addSpacing(50);

    btnContinue = new QPushButton(QStringLiteral("Continue"), content);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnContinue->setMinimumSize(193, 42);
    btnContinue->setFont(AppFont(QStringLiteral("Tahoma"), 22));
    btnContinue->setCursor(Qt::PointingHandCursor);
    btnContinue->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; border: 1px solid #16469A; border-radius: 5px;"
        " padding: 0 16px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3C86F0, stop:1 #1B56C0); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #5C9CF7, stop:1 #2C6AD6); }"
        "QPushButton:pressed { background: #1B56C0; }"));
    connect(btnContinue, &QPushButton::clicked, this, &TfrWelcomeFrame::ButtonClick);
    contentLayout->addWidget(btnContinue, 0, Qt::AlignHCenter);
    contentLayout->addStretch(1);

    txtFooter = new QLabel(content);
    txtFooter->setStyleSheet(QStringLiteral("color: silver;"));
    txtFooter->setFont(AppFont(QStringLiteral("Tahoma"), 12));
    txtFooter->setAlignment(Qt::AlignRight);

    lBottom = new QWidget(this);
    lBottom->setFixedHeight(1);
    lBottom->setAttribute(Qt::WA_StyledBackground);
    lBottom->setStyleSheet(QStringLiteral("background-color: #A7A7A7;"));

    txtWeRecommend = new TLinkText(this);
    txtWeRecommend->setObjectName(QStringLiteral("txtWeRecommend"));
    txtWeRecommend->setFont(AppFont(QStringLiteral("Tahoma"), 13.5));
    txtWeRecommend->SetTextColor(Qt::white);
    txtWeRecommend->SetWordWrap(true);
    connect(txtWeRecommend, &TLinkText::LinkClick, this, &TfrWelcomeFrame::txtWeRecommendClick);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 10);
    pageLayout->setSpacing(6);
    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    // A zero-width placeholder that must stay the upper row's first item: FrameResized reaches it
    // through itemAt(0) and resizes it to the picture's width.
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
    // Kept so FrameResized can reach the spacer without searching the layout.
    FContentLayout = upper;

    // The picture sits outside the layouts and overlaps the content widget; lowering it keeps it
    // beneath everything else on the page.
    imgBackground->lower();
    // Last, because it writes into txtWeRecommend and txtFooter, which must exist by now.
    UpdateTranslation();
}

void TfrWelcomeFrame::UpdateTranslation() {
    TranslateTextObjects(this);
    // The link starts where the translated phrase starts in the translated text; QString::indexOf
    // gives -1 when the translation lacks the phrase.
    const auto text = Tr(kRecommendation);
    const auto phrase = Tr("click here");
    txtWeRecommend->SetText(text);
    txtWeRecommend->SetLinkRange(static_cast<int>(text.indexOf(phrase)),
                                 static_cast<int>(phrase.size()), QColor(colors::kWelcomeLink));
    // Set after TranslateTextObjects, so the footer always shows the program name and file
    // version, whatever the language.
    txtFooter->setText(QStringLiteral("Korvane ") +
                       QString::fromStdString(GetProgramFileVersion()));
}

int TfrWelcomeFrame::LinkPosition() const {
    return txtWeRecommend->LinkPosition();
}

int TfrWelcomeFrame::LinkLength() const {
    return txtWeRecommend->LinkLength();
}

// Re-places the picture after every size change, because the picture is in none of the page's
// layouts.
void TfrWelcomeFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResized();
}

// The picture takes 90% of half the width. At 800 pixels wide it is 360 wide, placed at (0, 20)
// and as tall as the page less those 20 pixels, and the spacer grows to 360 so the content starts
// at x = 360.
void TfrWelcomeFrame::FrameResized() {
    // Halves round to even, as the page's design rule asks.
    const int pictureWidth = static_cast<int>(std::nearbyint(width() / 2.0 * 0.9));
    imgBackground->setGeometry(0, 20, pictureWidth, height() - 20);
    FContentLayout->itemAt(0)->spacerItem()->changeSize(pictureWidth, 0);
    // Makes the layout recompute with the spacer's new size, which changeSize alone does not
    // trigger.
    FContentLayout->invalidate();
}

// Runs when the recommendation's link phrase is clicked, through the LinkClick connection made in
// the constructor.
void TfrWelcomeFrame::txtWeRecommendClick() {
    StartDiskUtility();
}

} // namespace korvane

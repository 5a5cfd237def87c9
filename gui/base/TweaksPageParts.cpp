/*
 * Builds the shared skeleton of the tweak pages: a navigation strip of two crumbs, the page's
 * content, and a bottom bar whose Go Back button clicks the Disks and Folders crumb, which asks
 * for the drives page. BuildTweaksPage must run before AddBottomBar, since the latter connects to
 * the crumb the former created, and TranslateTweaksPage sizes and places the crumbs after a
 * language change. The other helpers build the switch pages' description row and radio boxes,
 * measure text and check radio buttons.
 */
#include "gui/base/TweaksPageParts.h"

#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/ElidedLabels.h"
#include "gui/base/GuiMessages.h"
#include "gui/base/TranslationSupport.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Shared by the navigation strip and both crumbs inside it.
constexpr int kNavigationHeight = 23;
constexpr int kCrumbOverlap = 10;
constexpr int kBottomHeight = 57;

QLabel* MakeInfoPicture(QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("imgInfo"));
    // Cleared to transparent before loading, so the pixmap never shows uninitialised pixels.
    QPixmap bitmap(64, 64);
    bitmap.fill(Qt::transparent);
    LoadBitmapFromResource(bitmap, "Info", QSize(64, 64));
    picture->setPixmap(bitmap);
    picture->setFixedSize(64, 64);
    picture->setAlignment(Qt::AlignTop);
    return picture;
}

} // namespace

QVBoxLayout* BuildTweaksPage(QWidget* page, TTweaksPageParts& parts) {
    // Lets the style sheet paint the background of this plain QWidget.
    page->setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(page, TStyleSheet::ssTweaksPage);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 8, 10, 0);
    layout->setSpacing(5);

    parts.ltNavigation = new QWidget(page);
    parts.ltNavigation->setFixedHeight(kNavigationHeight);
    // The crumbs sit in ltNavigation without a layout; TranslateTweaksPage sets their widths and
    // positions.
    parts.lbRootPath = new TCalloutLabel(QString(), parts.ltNavigation);
    parts.lbRootPath->setObjectName(QStringLiteral("lbRootPath"));
    parts.lbRootPath->setAlignment(Qt::AlignCenter);
    parts.lbRootPath->setFixedHeight(kNavigationHeight);
    parts.crDisksAndFolders = new QPushButton(parts.ltNavigation);
    parts.crDisksAndFolders->setObjectName(QStringLiteral("crDisksAndFolders"));
    parts.crDisksAndFolders->setCursor(Qt::PointingHandCursor);
    parts.crDisksAndFolders->setFixedHeight(kNavigationHeight);
    parts.crDisksAndFolders->setFont(AppFont(TFontFace::ffInterface, 13));
    // Bound to page as context, so the connection ends with the page; the page is also the
    // message's sender.
    QObject::connect(parts.crDisksAndFolders, &QPushButton::clicked, page, [page] {
        DefaultMessageManager().Send<TChangeStepMessage>(page, TCurrentStep::csDrives);
    });
    layout->addWidget(parts.ltNavigation);
    return layout;
}

void AddBottomBar(QWidget* page, QVBoxLayout* layout, TTweaksPageParts& parts) {
    parts.ltBottom = new QWidget(page);
    parts.ltBottom->setFixedHeight(kBottomHeight);
    auto* row = new QHBoxLayout(parts.ltBottom);
    row->setContentsMargins(0, 12, 10, 12);
    row->addStretch();
    parts.btnGoBack = new QPushButton(parts.ltBottom);
    parts.btnGoBack->setObjectName(QStringLiteral("btnGoBack"));
    parts.btnGoBack->setFont(AppFont(TFontFace::ffInterface, 18));
    parts.btnGoBack->setFixedHeight(33);
    parts.btnGoBack->setCursor(Qt::PointingHandCursor);
    // Go Back reuses the crumb's click, so both send the same step change; crDisksAndFolders must
    // already exist here.
    QObject::connect(parts.btnGoBack, &QPushButton::clicked, parts.crDisksAndFolders,
                     &QPushButton::click);
    row->addWidget(parts.btnGoBack);
    layout->addWidget(parts.ltBottom);
}

void TranslateTweaksPage(TTweaksPageParts& parts, std::string_view rootCaption) {
    parts.crDisksAndFolders->setText(Tr("Disks and Folders"));
    parts.crDisksAndFolders->setFixedWidth(
        TextWidth(parts.crDisksAndFolders, parts.crDisksAndFolders->text()) + 40);
    parts.lbRootPath->setText(Tr(rootCaption));
    // Measured in the crumb button's font rather than the label's own.
    parts.lbRootPath->setFixedWidth(TextWidth(parts.crDisksAndFolders, parts.lbRootPath->text()) +
                                    40);
    // The page's crumb starts under the tip of "Disks and Folders".
    parts.lbRootPath->move(parts.crDisksAndFolders->width() - kCrumbOverlap, 0);
    // Raised so the overlapping part of the root crumb lies beneath the Disks and Folders crumb.
    parts.crDisksAndFolders->raise();
    parts.btnGoBack->setText(Tr("Go Back"));
    parts.btnGoBack->setFixedWidth(TextWidth(parts.btnGoBack, parts.btnGoBack->text()) + 30);
}

int TextWidth(const QWidget* control, const QString& text) {
    return control->fontMetrics().horizontalAdvance(text);
}

void SizeRadioToText(QRadioButton* radio) {
    radio->setFixedWidth(TextWidth(radio, radio->text()) + 30);
}

void SetLeadColouredText(QLabel* label, const QString& text, int leadLength) {
    // Clamped so a lead longer than the text colours all of it: lead 20 on a 12-character text
    // gives 12 and an empty rest.
    const int lead = std::min<int>(leadLength, static_cast<int>(text.size()));
    // Both parts are HTML-escaped, so characters such as < show literally; newlines become <br>
    // afterwards, since rich text ignores them.
    auto html = QStringLiteral("<span style=\"color:#ffffff\">%1</span>%2")
                    .arg(text.left(lead).toHtmlEscaped(), text.mid(lead).toHtmlEscaped());
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // With an explicit rich-text format, TranslateTextObjects leaves this label alone.
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

QVBoxLayout* BuildSwitchPageContent(QWidget* page, const char* name, QLabel*& description) {
    // Returned without a parent widget; it takes effect once added to a layout.
    auto* content = new QVBoxLayout();
    content->setContentsMargins(20, 15, 20, 0);
    content->setSpacing(8);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    row->addWidget(MakeInfoPicture(page), 0, Qt::AlignTop);
    description = new QLabel(page);
    description->setObjectName(QString::fromLatin1(name));
    description->setWordWrap(true);
    row->addWidget(description, 1);
    content->addLayout(row);
    content->addSpacing(12);
    return content;
}

QWidget* MakeRadioBox(const char* name, QWidget* parent,
                      std::initializer_list<std::pair<const char*, QRadioButton**>> radios,
                      QButtonGroup*& group) {
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(20);
    // Parented to box, so it goes with it; a QButtonGroup is exclusive by default.
    group = new QButtonGroup(box);
    // Each pair's pointer receives its new button, so the caller's fields are filled in list
    // order.
    for (const auto& [radioName, radio] : radios) {
        *radio = new QRadioButton(box);
        (*radio)->setObjectName(QString::fromLatin1(radioName));
        group->addButton(*radio);
        row->addWidget(*radio);
    }
    row->addStretch();
    return box;
}

void CheckOnly(QButtonGroup* group, QRadioButton* button) {
    // An exclusive group will not let every button end unchecked, so exclusivity is lifted while
    // states are set; with null no button matches and all end unchecked.
    group->setExclusive(false);
    for (auto* other : group->buttons()) {
        other->setChecked(other == button);
    }
    group->setExclusive(true);
}

} // namespace korvane

/*
 * Builds the frame shared by the tweaks pages into a TTweaksPageParts: a navigation strip with a
 * "Disks and Folders" crumb and the page's caption, a bottom bar with a "Go Back" button, and the
 * texts and widths set on each translation. BuildTweaksPage must run before AddBottomBar, which
 * wires Go Back to the crumb. TranslateTweaksPage needs both, since it sizes and places the parts
 * from their text. The other helpers measure text, colour a label's lead and convert between
 * QString and filesystem paths.
 */
#include "tweaks/gui/TweaksPageParts.h"

#include "common/gui/TranslationSupport.h"
#include "scan/gui/ResultsLabels.h"
#include "ui/gui/AppStyle.h"
#include "ui/gui/GuiMessages.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kNavigationHeight = 23;
constexpr int kCrumbOverlap = 10;
// 12 pixels of margin above and below the 33-pixel Go Back button: 12 + 33 + 12 = 57.
constexpr int kBottomHeight = 57;

} // namespace

QVBoxLayout* BuildTweaksPage(QWidget* page, TTweaksPageParts& parts) {
    page->setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(page, TStyleSheet::ssTweaksPage);
    auto* layout = new QVBoxLayout(page);
    // No bottom margin, because the bottom bar added later supplies its own.
    layout->setContentsMargins(10, 8, 10, 0);
    layout->setSpacing(5);

    parts.ltNavigation = new QWidget(page);
    parts.ltNavigation->setFixedHeight(kNavigationHeight);
    // The crumb and the caption have no layout inside the strip, so TranslateTweaksPage places
    // them by hand.
    parts.lbRootPath = new TCalloutLabel(QString(), parts.ltNavigation);
    parts.lbRootPath->setObjectName(QStringLiteral("lbRootPath"));
    parts.lbRootPath->setAlignment(Qt::AlignCenter);
    parts.lbRootPath->setFixedHeight(kNavigationHeight);
    parts.crDisksAndFolders = new QPushButton(parts.ltNavigation);
    parts.crDisksAndFolders->setObjectName(QStringLiteral("crDisksAndFolders"));
    parts.crDisksAndFolders->setCursor(Qt::PointingHandCursor);
    parts.crDisksAndFolders->setFixedHeight(kNavigationHeight);
    parts.crDisksAndFolders->setFont(AppFont(TFontFace::ffInterface, 13));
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
    // Go Back clicks the crumb, so both take the same route to the drives step.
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
    // The caption is measured with the crumb's font, not the label's own.
    parts.lbRootPath->setFixedWidth(TextWidth(parts.crDisksAndFolders, parts.lbRootPath->text()) +
                                    40);
    // The page's crumb starts under the tip of "Disks and Folders".
    parts.lbRootPath->move(parts.crDisksAndFolders->width() - kCrumbOverlap, 0);
    // Raised so the crumb draws over the caption's first 10 pixels; for example, a crumb 140 wide
    // puts the caption at x = 130.
    parts.crDisksAndFolders->raise();
    parts.btnGoBack->setText(Tr("Go Back"));
    parts.btnGoBack->setFixedWidth(TextWidth(parts.btnGoBack, parts.btnGoBack->text()) + 30);
}

int TextWidth(const QWidget* control, const QString& text) {
    // Measures with the widget's current font, so the font must be set before the call.
    return control->fontMetrics().horizontalAdvance(text);
}

void SizeRadioToText(QRadioButton* radio) {
    radio->setFixedWidth(TextWidth(radio, radio->text()) + 30);
}

void SetLeadColouredText(QLabel* label, const QString& text, int leadLength) {
    // Clamped so that a lead longer than the text colours all of it.
    const int lead = std::min<int>(leadLength, static_cast<int>(text.size()));
    auto html = QStringLiteral("<span style=\"color:#ffffff\">%1</span>%2")
                    .arg(text.left(lead).toHtmlEscaped(), text.mid(lead).toHtmlEscaped());
    // Done after escaping, so the inserted tags are not escaped themselves; "Hello\nworld" with
    // lead 5 shows "Hello" in white, a line break, then "world" in the label's colour.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

std::filesystem::path PathFromText(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    // QFile::encodeName uses the local file-name encoding, and TextFromPath reverses it with
    // decodeName.
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

QString TextFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace korvane

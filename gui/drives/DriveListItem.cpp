/*
 * Draws one entry of the drives list: a drive or folder with its icon, caption, status badge,
 * detail line, a bar showing used space or a moving scan indicator, and a split Scan button that
 * gives way to Cancel while a scan runs. ApplyItemStyle rebuilds all of this from the entry's
 * status and the session; it runs on construction and from SetOutOfDate, while Tick moves the
 * indicator during a scan. The badge and the bar paint themselves from the colours set by
 * SetBadge, ShowUsedSpace and ShowScanProgress.
 */
#include "gui/drives/DriveListItem.h"

#include "common/NumberFormat.h"
#include "gui/base/AppStyle.h"
#include "gui/base/DriveIcons.h"
#include "gui/base/ElidedLabels.h"
#include "gui/base/SizeText.h"
#include "gui/base/TranslationSupport.h"
#include "scan/Scanner.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// Added to the badge's text width, and also the gap between caption and badge.
constexpr int kBadgePadding = 10;
// Room added to the widest button caption for the button column's width.
constexpr int kButtonPadding = 60;

} // namespace

TStatusBadge::TStatusBadge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("smart"));
    setFixedHeight(18);
}

void TStatusBadge::SetBadge(const QString& text, QColor fill, QColor stroke) {
    FText = text;
    FFill = fill;
    FStroke = stroke;
    // As wide as the text plus padding: a text 40 px wide gives a 50 px badge.
    setFixedWidth(QFontMetrics(font()).horizontalAdvance(text) + kBadgePadding);
    update();
}

void TStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(FStroke, 1));
    painter.setBrush(FFill);
    // Inset by half a pixel so the 1-pixel antialiased stroke falls on whole pixels instead of
    // being cut at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(QColor(colors::kWhite));
    painter.drawText(rect(), Qt::AlignCenter, FText);
}

TProgressBar::TProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("progressfg"));
}

void TProgressBar::ShowUsedSpace(std::int64_t usedSpace, std::int64_t freeSpace) {
    FScanning = false;
    FUsed = usedSpace;
    FFree = freeSpace;
    // The colours come from the width at call time; FilledRange works out the filled width again
    // at each paint.
    const auto style = UsedBarStyle(usedSpace, freeSpace, width());
    FFrom = QColor::fromRgba(style.From);
    FTo = QColor::fromRgba(style.To);
    update();
}

void TProgressBar::ShowScanProgress(int index) {
    FScanning = true;
    FIndex = index;
    FFrom = QColor::fromRgba(kScanningFrom);
    FTo = QColor::fromRgba(kScanningTo);
    update();
}

// Returns the filled span as first and last pixel: while scanning, the segment's left offset and
// the width less its right offset (Left 20.4 and Right 50.6 on 200 px give 20 to 149); otherwise 0
// to the used width.
std::pair<int, int> TProgressBar::FilledRange() const {
    if (FScanning) {
        const auto segment = ScanProgressSegment(FIndex, width());
        return {static_cast<int>(std::lround(segment.Left)),
                static_cast<int>(std::lround(width() - segment.Right))};
    }
    return {0, UsedBarStyle(FUsed, FFree, width()).FilledWidth};
}

void TProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colors::kRaised));
    painter.drawRoundedRect(rect(), 3, 3);
    const auto [first, last] = FilledRange();
    // An empty or inverted span leaves only the track drawn.
    if (last <= first) {
        return;
    }
    // The gradient spans only the filled part, so its whole colour range shows at any fill width.
    QLinearGradient gradient(first, 0, last, 0);
    gradient.setColorAt(0, FFrom);
    gradient.setColorAt(1, FTo);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRect(first, 0, last - first, height()), 3, 3);
}

TDriveListItem::TDriveListItem(const TScanEntry& entry, QString caption, QString folderDetail,
                               QWidget* parent)
    : QWidget(parent), FEntry(entry), FCaption(std::move(caption)),
      FFolderDetail(std::move(folderDetail)) {
    setObjectName(QStringLiteral("DriveListboxItem"));
    setFixedHeight(64);

    icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(48, 48);
    QPixmap picture;
    // Drive entries take the drive's icon, folder entries their path's icon; when neither yields a
    // picture the label stays empty.
    if (IsDriveItem() ? GetDriveIcon(*FEntry.Drive(), picture) : GetPathIcon(Path(), picture)) {
        icon->setPixmap(picture);
    }

    text = new QLabel(FCaption, this);
    text->setObjectName(QStringLiteral("text"));
    text->setFont(AppFont(TFontFace::ffInterface, 15));
    SetTextColor(text, colors::kWhite);
    smart = new TStatusBadge(this);
    smart->setFont(AppFont(TFontFace::ffInterface, 11));
    // A long detail (a folder's path, an earlier scan's summary) gives way to the buttons.
    detail = new TElidedLabel(this);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setFont(AppFont(TFontFace::ffInterface, 12));
    SetTextColor(detail, colors::kGreyText);

    progress = new QWidget(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setFixedHeight(16);
    progressfg = new TProgressBar(progress);
    progresstext = new QLabel(progress);
    progresstext->setObjectName(QStringLiteral("progresstext"));
    progresstext->setFont(AppFont(TFontFace::ffInterface, 11));
    // The text sits beside the bar, so that no fill colour hides it.
    progressfg->setFixedHeight(10);
    auto* progressLayout = new QHBoxLayout(progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(8);
    progressLayout->addWidget(progressfg, 1, Qt::AlignVCenter);
    progressLayout->addWidget(progresstext);

    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(kBadgePadding);
    captionRow->addWidget(text);
    captionRow->addWidget(smart);
    captionRow->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addLayout(captionRow);
    column->addWidget(detail);
    column->addWidget(progress);

    button = new QWidget(this);
    button->setObjectName(QStringLiteral("button"));
    scan = new QWidget(button);
    scan->setObjectName(QStringLiteral("scan"));
    scanbtn = new QPushButton(scan);
    scanbtn->setObjectName(QStringLiteral("scanbtn"));
    // The vertical ellipsis button beside Scan, the second half of the split button.
    popbtn = new QPushButton(QStringLiteral("\u22EE"), scan);
    popbtn->setObjectName(QStringLiteral("popbtn"));
    popbtn->setFixedWidth(22);
    auto* scanLayout = new QHBoxLayout(scan);
    scanLayout->setContentsMargins(0, 0, 0, 0);
    scanLayout->setSpacing(0);
    scanLayout->addWidget(scanbtn, 1);
    scanLayout->addWidget(popbtn);
    cancel = new QWidget(button);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancelbtn = new QPushButton(cancel);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    SetStyleSheet(cancelbtn, TStyleSheet::ssDriveCancelButton);
    auto* cancelLayout = new QHBoxLayout(cancel);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    cancelLayout->addWidget(cancelbtn);
    auto* buttonLayout = new QHBoxLayout(button);
    buttonLayout->setContentsMargins(0, 12, 0, 12);
    buttonLayout->addWidget(scan);
    buttonLayout->addWidget(cancel);
    for (auto* control : {scanbtn, popbtn, cancelbtn}) {
        control->setFont(AppFont(TFontFace::ffInterface, 14));
        control->setCursor(Qt::PointingHandCursor);
        control->setFixedHeight(32);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 12, 4);
    row->setSpacing(12);
    row->addWidget(icon);
    row->addLayout(column, 1);
    row->addWidget(button);

    // Each signal carries the item itself, so one receiver can serve every entry in the list.
    connect(scanbtn, &QPushButton::clicked, this, [this] { emit ScanOrViewClick(this); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] { emit CancelClick(this); });
    connect(popbtn, &QPushButton::clicked, this,
            [this] { emit PopupClick(this, popbtn->mapToGlobal(popbtn->rect().bottomLeft())); });
    // Called last, once every child it touches exists.
    ApplyItemStyle();
}

void TDriveListItem::SetOutOfDate(bool outOfDate) {
    FOutOfDate = outOfDate;
    // Restyled at once, since the detail line and the Scan caption depend on the flag.
    ApplyItemStyle();
}

void TDriveListItem::Tick() {
    // Steps the indicator only while the session is scanning; a tick at any other time changes
    // nothing.
    if (Session().State() == TScanState::ssScanning) {
        AdvanceProgress(FProgressIndex, FProgressDirection);
        DrawScanProgress();
    }
}

void TDriveListItem::ApplyButtonColors(const TButtonColors& colors) {
    SetSplitButtonColors(scanbtn, popbtn, colors);
    // The gradient set is chosen by identity: only the very object DoneButtonColors returns counts
    // as blue, so an equal copy still gives grey.
    scanbtn->setProperty("gradientSet", &colors == &DoneButtonColors() ? "blue" : "grey");
}

void TDriveListItem::ApplyItemStyle() {
    const bool driveItem = IsDriveItem();
    const auto* driveInfo = FEntry.Drive().get();
    QString detailText = FFolderDetail;
    // Drive entries replace the folder detail with the drive's translated details, plus its model
    // in brackets when one is known.
    if (driveItem) {
        detailText = Tr(driveInfo->Details);
        if (!driveInfo->Model.empty()) {
            detailText +=
                QStringLiteral(" (") + QString::fromStdString(driveInfo->Model) + QLatin1Char(')');
        }
    }
    // Pieces are joined by a spaced middle dot; the elapsed time appears only once the session has
    // one.
    if (const auto elapsed = Session().Elapsed()) {
        detailText +=
            QStringLiteral("  \u00B7  ") +
            Tr("Scanned in %s")
                .replace(QStringLiteral("%s"), QString::fromStdString(ElapsedText(*elapsed)));
        // Read from the volume's table rather than walked: the user learns why it was so quick,
        // and why a scan without administrator rights takes longer.
        if (Session().Method() == TScanMethod::VolumeTable) {
            detailText += QStringLiteral("  \u00B7  ") + Tr("Fast scan");
        }
    }
    if (const auto& earlier = FEntry.EarlierScan()) {
        detailText +=
            QStringLiteral("  \u00B7  ") + QString::fromStdString(TScanSummaries::Line(*earlier));
    }
    const bool outOfDate = FOutOfDate;
    if (outOfDate) {
        detailText += QStringLiteral("  \u00B7  ") + Tr("Out of date");
    }
    detail->setText(detailText);
    detail->setToolTip(detailText);

    // Folder entries, and drives whose status has no badge colours, hide the badge.
    const auto colors = driveItem ? StatusBadgeColors(driveInfo->Status) : std::nullopt;
    smart->setVisible(colors.has_value());
    if (colors) {
        smart->SetBadge(Tr(driveInfo->Status.Text), QColor::fromRgba(colors->Fill),
                        QColor::fromRgba(colors->Stroke));
        smart->setToolTip(Tr("The drive status reported by the operating system"));
    }

    const auto status = FEntry.Status();
    const bool inProgress = status == TScanItemStatus::isScanInProgress;
    // The keyboard stays on the entry as its Scan button gives way to Cancel and back.
    const bool hadKeys = button->isAncestorOf(QApplication::focusWidget());
    // The indicator restarts from 0, moving forward, only when a scan begins, not at each restyle
    // during it.
    if (inProgress && !FShownScanning) {
        FProgressIndex = 0;
        FProgressDirection = 1;
    }
    FShownScanning = inProgress;
    scan->setVisible(!inProgress);
    cancel->setVisible(inProgress);
    if (hadKeys) {
        (inProgress ? cancelbtn : scanbtn)->setFocus();
    }
    // Folder entries show the strip only while scanning; drive entries always, for the used-space
    // bar.
    progress->setVisible(inProgress || driveItem);

    const QFontMetrics metrics(scanbtn->font());
    int widest = 0;
    // The column is as wide as the widest of all four captions in the current language, so it
    // keeps its width as the caption changes.
    for (const char* caption : {"Scan", "View", "Rescan", "Cancel"}) {
        widest = std::max(widest, metrics.horizontalAdvance(Tr(caption)));
    }
    button->setFixedWidth(widest + kButtonPadding);

    // While a scan runs, its counter text takes the room of the longest it will need, so that
    // the bar beside it keeps its width as the counts grow.
    if (inProgress) {
        progresstext->setFixedWidth(
            QFontMetrics(progresstext->font())
                .horizontalAdvance(CounterText(999'999'999, 999'999'999'999)));
    } else {
        // After a scan the fixed width is lifted by resetting both minimum and maximum.
        progresstext->setMinimumWidth(0);
        progresstext->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // While scanning the rest is skipped: Cancel shows in place of Scan, and the counter replaces
    // the used-space figures.
    if (inProgress) {
        cancelbtn->setText(Tr("Cancel"));
        DrawScanProgress();
        return;
    }
    const bool done = status == TScanItemStatus::isScanDone;
    // Done entries read View, or Rescan when out of date; all others read Scan. Only done entries
    // get the done colours.
    scanbtn->setText(Tr(done ? (outOfDate ? "Rescan" : "View") : "Scan"));
    ApplyButtonColors(done ? DoneButtonColors() : ReadyButtonColors());
    if (driveItem) {
        const auto& drive = *driveInfo;
        progressfg->ShowUsedSpace(drive.UsedSpace, drive.FreeSpace);
        // Worked out again here for the text colour, at the bar's current width.
        const auto style = UsedBarStyle(drive.UsedSpace, drive.FreeSpace, progressfg->width());
        progresstext->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetTextColor(progresstext, style.Text);
        progresstext->setText(QString::fromStdString(LocalSize(drive.UsedSpace)));
        // The figures df gives for the mount: its Size, Used and Avail.
        const auto figures = Tr("Used space:") + QLatin1Char(' ') + ExactSizeText(drive.UsedSpace) +
                             QLatin1Char('\n') + Tr("Free space:") + QLatin1Char(' ') +
                             ExactSizeText(drive.FreeSpace) + QLatin1Char('\n') +
                             Tr("Total space:") + QLatin1Char(' ') +
                             ExactSizeText(drive.TotalSpace);
        // The tooltip lists used, free and total space, each as the rounded size and the exact
        // byte count.
        progress->setToolTip(figures);
    }
}

// Also called with the largest expected counts to measure the counter's fixed width while a scan
// runs.
QString TDriveListItem::CounterText(std::int64_t files, std::int64_t bytes) {
    return Tr("Scanning...") + QStringLiteral("  ") +
           Tr("%s files")
               .replace(QStringLiteral("%s"), QString::fromStdString(GroupedNumber(files))) +
           QStringLiteral(", ") + QString::fromStdString(LocalSize(bytes));
}

void TDriveListItem::DrawScanProgress() {
    progresstext->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetTextColor(progresstext, kScanningText);
    // Counts are read only when the session has a scanner; otherwise only the word shows.
    if (Session().Scanner()) {
        const auto counted = Session().Progress();
        progresstext->setText(CounterText(counted.Files, counted.Bytes));
    } else {
        progresstext->setText(Tr("Scanning..."));
    }
    // Repaints the bar at the indicator's current position.
    progressfg->ShowScanProgress(FProgressIndex);
}

} // namespace korvane

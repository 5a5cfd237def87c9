/*
 * Builds and drives the results page: breadcrumbs on top, the pie with the bin under it on the
 * left, and the level's list with the drive figures on the right. FModel (a TResultsModel) holds
 * the scan, the opened folder and the bin. The page only reads it to fill widgets and calls it
 * when the user opens, collects or removes something. SetScanInfo loads a scan and then calls
 * OpenPath, which moves the model and calls ShowOpenedFolder to rebuild the crumbs, the pie and
 * the list. Collecting by drag, by Delete or from the menu ends in CollectItem and UpdateBin, and
 * UpdateBin shows the folder again, so list items never outlive a bin change. FOwnDrag decides
 * whether a drop may fill the bin, and FMenuItem carries the item of the open menu to its actions.
 */
#include "gui/results/ResultsFrame.h"

#include "app/AppMessages.h"
#include "common/AppLog.h"
#include "common/NumberFormat.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/GuiMessages.h"
#include "gui/base/SizeText.h"
#include "gui/base/TranslationSupport.h"
#include "gui/results/DeleteDialog.h"
#include "gui/results/FolderListBox.h"
#include "platform/PathForms.h"
#include "scan/DisplayText.h"

#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// The crumbs end clear of the main window's language bar, which lies over the page's top right.
constexpr int kNavigationRightMargin = 180;
// The chart and the list share the width three to two; the list never gets narrower than this.
constexpr int kChartStretch = 3;
// With chart 3 and list 2, a 1000-pixel row splits roughly 600 to 400, less the spacing.
constexpr int kStructureStretch = 2;
constexpr int kNarrowestStructure = 296;
// The fixed height of the bin while it holds nothing: just the drop hint.
constexpr int kEmptyBinHeight = 85;
// UpdateBin gives a filled bin 26 pixels per item for up to four items plus this much room: six
// items give 26 * 4 + 90 = 194.
constexpr int kBinExtraHeight = 90;
constexpr int kBinVisibleItems = 4;

template <typename TLabel = QLabel>
TLabel* MakeText(const char* name, QWidget* parent) {
    auto* label = new TLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The row of a figure: a grey dot, its caption and the value on the right.
QWidget* MakeFigureRow(QLabel*& caption, QLabel*& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dot = new QLabel(row);
    QPixmap picture(10, 10);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colors::kFigureDot));
    painter.drawEllipse(0, 0, 10, 10);
    dot->setPixmap(picture);
    caption = new QLabel(row);
    value = new QLabel(row);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(dot);
    layout->addWidget(caption);
    layout->addStretch();
    layout->addWidget(value);
    return row;
}

QLabel* MakePicture(const char* file, QWidget* parent) {
    auto* picture = new QLabel(parent);
    // The icon is drawn at 32 pixels inside a fixed 36-pixel box, centred.
    picture->setPixmap(PictureIcon(QString::fromLatin1(file), QSize(32, 32)).pixmap(32, 32));
    picture->setFixedSize(36, 36);
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

// A share of the folder as the language writes it: whole percents, tenths below one.
QString ShareText(std::int64_t part, std::int64_t whole) {
    // A zero or negative whole gives no share text at all.
    if (whole <= 0) {
        return {};
    }
    // Worked cases: 36 of 100 rounds to 36, giving "36 %". 5 of 1000 is 0.5 percent, which llround
    // takes up to 1, giving "1 %". 3 of 1000 is below one percent, so its tenths (3) go to
    // LocalTenths. 1 of 100000 rounds to 0 tenths, so it gets the "< " prefix and the value max(0,
    // true) = 1 tenth. A part of 0 gets 0 tenths and no prefix.
    const auto ratio = static_cast<long double>(part) / static_cast<long double>(whole);
    if (const auto percent = std::llround(ratio * 100); percent >= 1) {
        return QString::fromStdString(LocalNumber(percent)) + QStringLiteral(" %");
    }
    const auto tenths = std::llround(ratio * 1000);
    return (tenths == 0 && part > 0 ? QStringLiteral("< ") : QString()) +
           QString::fromStdString(LocalTenths(std::max<std::int64_t>(tenths, part > 0))) +
           QStringLiteral(" %");
}

// "1 folder" or "7 folders", in the language shown.
QString CountText(std::size_t count, const char* one, const char* many) {
    // Exactly one uses the singular text; every other count, 0 included, uses the plural with %s
    // replaced by the number.
    return count == 1 ? Tr(one)
                      : Tr(many).replace(
                            QStringLiteral("%s"),
                            QString::fromStdString(LocalNumber(static_cast<std::int64_t>(count))));
}

TNativeString WithDelimiter(TNativeString path) {
    // Adds the platform separator unless the path already ends in one, so an empty path becomes a
    // lone separator.
    const auto delimiter = static_cast<TNativeChar>(std::filesystem::path::preferred_separator);
    if (path.empty() || path.back() != delimiter) {
        path += delimiter;
    }
    return path;
}

} // namespace

TfrResultsFrame::TfrResultsFrame(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("ResultsFrame"));
    setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(this, TStyleSheet::ssResultsPage);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(10, 8, 10, 10);
    page->setSpacing(10);

    ltNavigation = new TBreadcrumbBar(this);
    connect(ltNavigation, &TBreadcrumbBar::DisksAndFoldersClicked, this,
            [this] { crDisksAndFoldersClick(); });
    // The root crumb opens FRootPath, which SetScanInfo took from the scan's source.
    connect(ltNavigation, &TBreadcrumbBar::RootClicked, this, [this] { OpenPath(FRootPath); });
    connect(ltNavigation, &TBreadcrumbBar::CrumbClicked, this, [this](int index) {
        const auto& crumbs = FModel.Crumbs();
        // The index is checked against the crumbs of this moment, since a click could come after
        // they changed.
        if (index >= 0 && static_cast<std::size_t>(index) < crumbs.size()) {
            // A copy: opening a folder replaces the crumbs.
            OpenPath(TNativeString(crumbs[static_cast<std::size_t>(index)].Target));
        }
    });
    auto* navigationRow = new QHBoxLayout();
    // Only the right margin is set; the row reaches the page's left edge.
    navigationRow->setContentsMargins(0, 0, kNavigationRightMargin, 0);
    navigationRow->addWidget(ltNavigation);
    page->addLayout(navigationRow);

    // The three Build functions create their widgets as children of ltContent, so it has to exist
    // before they run.
    ltContent = new QWidget(this);
    auto* content = new QHBoxLayout(ltContent);
    content->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout();
    BuildChart();
    left->addWidget(FSpaceChart, 1);
    BuildBin();
    left->addWidget(ltBin);
    content->addLayout(left, kChartStretch);
    BuildStructure();
    content->addWidget(ltStructure, kStructureStretch);
    page->addWidget(ltContent, 1);

    // The veil covers the whole page during the delete dialog; it lets mouse events through and is
    // hidden while its opacity is 0.
    rcFade = new QWidget(this);
    rcFade->setAttribute(Qt::WA_TransparentForMouseEvents);
    rcFade->setAttribute(Qt::WA_StyledBackground);
    SetFadeOpacity(0);

    // UpdateTranslation sets the menu's texts and calls UpdateBin, so the menu and every widget
    // have to exist first. FRootPath is still empty here, so no folder is shown yet.
    BuildItemMenu();
    UpdateTranslation();
}

void TfrResultsFrame::BuildChart() {
    FSpaceChart = new TPieChartView(ltContent);
    // A click on a slice opens it, or selects the remainder's rows when it is the remainder slice.
    connect(FSpaceChart, &TPieChartView::SliceClicked, this,
            [this](int index) { SpaceChartClickSeries(index); });
    connect(FSpaceChart, &TPieChartView::SliceDragStarting, this,
            [this](int index) { StartSliceDrag(index); });
    connect(FSpaceChart, &TPieChartView::SliceMenuRequested, this,
            [this](int index, QPoint globalPosition) {
                // SliceItem returns nothing for the remainder slice or a slice already in the bin,
                // and such slices get no menu.
                if (const auto item = SliceItem(index)) {
                    ShowItemMenu(*item, false, globalPosition);
                }
            });
}

void TfrResultsFrame::BuildStructure() {
    ltStructure = new QWidget(ltContent);
    ltStructure->setMinimumWidth(kNarrowestStructure);
    auto* column = new QVBoxLayout(ltStructure);
    column->setContentsMargins(0, 0, 0, 0);
    auto* ltDrive = new QHBoxLayout();
    // An elided label, so a long folder name cannot widen the column.
    txtDriveLabel = MakeText<TElidedLabel>("txtDriveLabel", ltStructure);
    txtUsed = MakeText("txtUsed", ltStructure);
    txtUsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ltDrive->addWidget(txtDriveLabel, 1);
    ltDrive->addWidget(txtUsed);
    column->addLayout(ltDrive);
    txtMeasure = MakeText("txtMeasure", ltStructure);
    txtMeasure->setWordWrap(true);
    SetTextColor(txtMeasure, colors::kDimText);
    column->addWidget(txtMeasure);
    txtOutOfDate = MakeText("txtOutOfDate", ltStructure);
    txtOutOfDate->setWordWrap(true);
    SetTextColor(txtOutOfDate, colors::kIndicatorBorder);
    column->addWidget(txtOutOfDate);
    FFolderList = new TFolderListBox(ltStructure);
    FFolderList->setObjectName(QStringLiteral("FolderList"));
    // The list takes the focus both by Tab and by click, so its keys work after a click.
    FFolderList->setFocusPolicy(Qt::StrongFocus);
    connect(FFolderList, &TFolderListBox::FolderItemClick, this,
            [this](TFolderListBoxItem* item) { FolderItemClick(item); });
    connect(FFolderList, &TFolderListBox::DeleteKeyRequest, this,
            [this](const QList<TFolderListBoxItem*>& items) { ListCollect(items); });
    connect(FFolderList, &TFolderListBox::CopyPathRequest, this,
            [this](TFolderListBoxItem* item) { CopyPath(item->FPath); });
    connect(FFolderList, &TFolderListBox::ItemMenuRequest, this,
            [this](TFolderListBoxItem* item, QPoint globalPosition) {
                // Items of the results list can already be in the bin; InBin decides whether the
                // menu offers Collect or Remove.
                ShowItemMenu({item->FPath, item->FSpaceUsed, item->FIsFolder}, item->InBin(),
                             globalPosition);
            });
    // A drag released over the chart would click the slice beneath it.
    connect(FFolderList, &TFolderListBox::ItemDragStarting, this, [this] {
        // FOwnDrag lets the bin accept the drag; the chart stops taking the mouse until the drag
        // ends.
        FOwnDrag = true;
        SetChartHitTest(false);
    });
    connect(FFolderList, &TFolderListBox::ItemDragEnded, this, [this] {
        FOwnDrag = false;
        SetChartHitTest(true);
        // The bin's highlight is cleared here as well, since a drag that is cancelled or dropped
        // elsewhere never sends the bin a DragLeave.
        SetBinDropTarget(false);
    });
    auto* ltTools = new QHBoxLayout();
    btnFileTypes = new QPushButton(ltStructure);
    btnFileTypes->setObjectName(QStringLiteral("btnFileTypes"));
    connect(btnFileTypes, &QPushButton::clicked, this, [this] { emit FileTypesRequested(); });
    btnFindDuplicates = new QPushButton(ltStructure);
    btnFindDuplicates->setObjectName(QStringLiteral("btnFindDuplicates"));
    connect(btnFindDuplicates, &QPushButton::clicked, this,
            [this] { emit FindDuplicatesRequested(); });
    // Both buttons are enabled per folder in ShowOpenedFolder, which is where they are switched
    // off for folders that cannot be read.
    SetKvxButtonStyle(btnFileTypes);
    SetKvxButtonStyle(btnFindDuplicates);
    ltTools->addWidget(btnFileTypes);
    ltTools->addWidget(btnFindDuplicates);
    ltTools->addStretch(1);
    column->addLayout(ltTools);
    // The list takes the column's height and scrolls: a level may hold thousands of items.
    column->addWidget(FFolderList, 1);
    auto* horzLine = new QFrame(ltStructure);
    horzLine->setObjectName(QStringLiteral("HorzLine"));
    horzLine->setFrameShape(QFrame::HLine);
    column->addWidget(horzLine);
    // SetScanInfo hides each figure row through its value label's parent widget, which is the row
    // MakeFigureRow returns.
    column->addWidget(MakeFigureRow(txtFreeSpace, txtFree, ltStructure));
    column->addWidget(MakeFigureRow(txtTotalSpace, txtTotal, ltStructure));
}

void TfrResultsFrame::BuildBin() {
    ltBin = new QWidget(ltContent);
    ltBin->setObjectName(QStringLiteral("ltBin"));
    ltBin->setAttribute(Qt::WA_StyledBackground);
    // Drops are taken both on the bin and on its list's viewport, since the viewport gets the drag
    // events over the list; both send them to eventFilter.
    ltBin->setAcceptDrops(true);
    // The filter is installed before FCollectedListBox exists, which is why eventFilter checks it
    // for null first.
    ltBin->installEventFilter(this);
    auto* bin = new QVBoxLayout(ltBin);
    bin->setContentsMargins(10, 8, 10, 10);
    auto* top = new QHBoxLayout();
    imgDropArrow = MakePicture("drop-arrow", ltBin);
    imgDropArrowActive = MakePicture("drop-arrow-active", ltBin);
    txtDropHere = MakeText("txtDropHere", ltBin);
    // Rich text, because UpdateBin shows CollectedSizeHtml here; its plain messages are
    // HTML-escaped first.
    txtDropHere->setTextFormat(Qt::RichText);
    txtDropHere->setWordWrap(true);
    btnDelete = new QPushButton(ltBin);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setCursor(Qt::PointingHandCursor);
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    top->addWidget(imgDropArrow);
    top->addWidget(imgDropArrowActive);
    top->addWidget(txtDropHere, 1);
    top->addWidget(btnDelete);
    bin->addLayout(top);
    rcCollected = new QFrame(ltBin);
    rcCollected->setObjectName(QStringLiteral("rcCollected"));
    auto* collected = new QVBoxLayout(rcCollected);
    collected->setContentsMargins(4, 2, 4, 2);
    FCollectedListBox = new TFolderListBox(rcCollected);
    FCollectedListBox->setAcceptDrops(true);
    FCollectedListBox->viewport()->setAcceptDrops(true);
    FCollectedListBox->viewport()->installEventFilter(this);
    FCollectedListBox->setObjectName(QStringLiteral("CollectedListBox"));
    FCollectedListBox->setFocusPolicy(Qt::StrongFocus);
    connect(FCollectedListBox, &TFolderListBox::RemoveClick, this,
            [this](TFolderListBoxItem* item) { RemoveFromBin({item}); });
    connect(FCollectedListBox, &TFolderListBox::DeleteKeyRequest, this,
            [this](const QList<TFolderListBoxItem*>& items) { RemoveFromBin(items); });
    connect(
        FCollectedListBox, &TFolderListBox::ItemMenuRequest, this,
        [this](TFolderListBoxItem* item, QPoint globalPosition) {
            ShowItemMenu({item->FPath, item->FSpaceUsed, item->FIsFolder}, true, globalPosition);
        });
    collected->addWidget(FCollectedListBox);
    bin->addWidget(rcCollected, 1);
}

void TfrResultsFrame::BuildItemMenu() {
    FItemMenu = new QMenu(this);
    FItemMenu->setObjectName(QStringLiteral("ItemMenu"));
    // Every text is empty until UpdateTranslation fills it.
    miShowInFileManager = FItemMenu->addAction(QString());
    // The keys are shown as a reminder of the list's own; they act only while the menu is open.
    miCollect = FItemMenu->addAction(QString());
    miCollect->setShortcut(QKeySequence::Delete);
    // A widget shortcut acts only while the menu itself has the focus, so Delete on the lists
    // still reaches them.
    miCollect->setShortcutContext(Qt::WidgetShortcut);
    miRemoveFromBin = FItemMenu->addAction(QString());
    miRemoveFromBin->setShortcut(QKeySequence::Delete);
    miRemoveFromBin->setShortcutContext(Qt::WidgetShortcut);
    miCopyPath = FItemMenu->addAction(QString());
    miCopyPath->setShortcut(QKeySequence::Copy);
    miCopyPath->setShortcutContext(Qt::WidgetShortcut);
    connect(miShowInFileManager, &QAction::triggered, this,
            [this] { TAppDialog::ShowItemInFileManager(FMenuItem.Path); });
    connect(miCollect, &QAction::triggered, this, [this] { CollectItem(FMenuItem); });
    connect(miRemoveFromBin, &QAction::triggered, this, [this] {
        FModel.Uncollect(FMenuItem.Path);
        // The bin is rebuilt from the model after the path leaves it.
        UpdateBin();
    });
    connect(miCopyPath, &QAction::triggered, this, [this] { CopyPath(FMenuItem.Path); });
}

void TfrResultsFrame::SetScanInfo(const TResultToShow& shown) {
    // Going to the drives page and back to the same scan keeps the bin; a rescan makes a new
    // result, and with it a new bin, since what was collected may be gone.
    const bool sameScan = shown.Result == FShown.Result;
    // Equal results keep the bin; any other result, including none, empties it.
    const auto bin = sameScan ? TResultsModel::TBinOnScan::Keep : TResultsModel::TBinOnScan::Empty;
    // A new scan of the same entry (a rescan) opens where the user was, or as near as is left.
    const bool rescan = !sameScan && shown.Result && FShown.Result &&
                        shown.Result->Entry() != kNoScanEntry &&
                        shown.Result->Entry() == FShown.Result->Entry();
    // The path is read before SetScan replaces the model's scan; an empty path means "open the
    // root".
    const auto returnTo = rescan ? FModel.CurrentPath() : TNativeString();
    FShown = shown;
    // With no result the model gets a default source, so the figures and measure show its values.
    auto source = FShown.Result ? FShown.Result->Source() : TResultsSource{};
    FRootPath = source.RootPath;
    // A saved scan's drive is not one of this machine's: no figures of it.
    const bool drive = FShown.Result && !FShown.Result->IsSaved();
    txtFree->parentWidget()->setVisible(drive);
    txtTotal->parentWidget()->setVisible(drive);
    // The model has to hold the new source before the figures, the measure and the bin are read
    // from it.
    FModel.SetScan(std::move(source), bin);
    ShowFigures();
    ShowMeasure();
    UpdateBin();
    // NearestFolder maps the old path onto the new scan.
    OpenPath(returnTo.empty() ? FRootPath : FModel.NearestFolder(returnTo));
}

// Figures are written the way the language writes numbers.
void TfrResultsFrame::ShowFigures() {
    // Both figures come from the model's source; SetScanInfo hides their rows for saved scans.
    txtFree->setText(QString::fromStdString(LocalSize(FModel.Source().FreeSpace)));
    txtTotal->setText(QString::fromStdString(LocalSize(FModel.Source().TotalSpace)));
}

void TfrResultsFrame::ShowMeasure() {
    const auto& source = FModel.Source();
    txtMeasure->setVisible(source.Scan != nullptr);
    // With a limit of 0 or below, the text says files of any size; otherwise it names the limit.
    const auto limit = source.FileSizeLimit;
    txtMeasure->setText(
        Tr(source.Measure == platform::TSizeMeasure::Allocated ? "Size on disk" : "File lengths") +
        QStringLiteral(", ") +
        (limit > 0 ? Tr("files over %s")
                         .replace(QStringLiteral("%s"), QString::fromStdString(LocalSize(limit)))
                   : Tr("files of any size")));
    // Shown only when a scan is loaded and the caller marked it out of date.
    txtOutOfDate->setVisible(source.Scan != nullptr && FShown.OutOfDate);
    txtOutOfDate->setText(
        Tr("Out of date: the drives page counts otherwise now. Rescan to update."));
}

void TfrResultsFrame::OpenPath(const TNativeString& path) {
    // A folder that can no longer be listed is still opened, shown empty, and a warning is logged.
    FModel.OpenPath(path);
    if (FModel.CurrentFolderUnreadable()) {
        try {
            AppLog().WriteLog("The folder " + DisplayText(path) +
                                  " cannot be listed any more; it is shown empty",
                              TLogLevel::Warnings);
        } catch (const std::exception&) {
            // The log is a diagnosis aid; the page goes on without it.
        }
    }
    ShowOpenedFolder();
}

void TfrResultsFrame::ShowOpenedFolder() {
    // The root caption, root path and crumbs are all taken again after every open.
    ltNavigation->SetPath(QString::fromStdString(FModel.RootCaption()), FRootPath, FModel.Crumbs());
    txtDriveLabel->setText(QString::fromStdString(FModel.FolderLabel()));
    // The label can be elided, so the tip gives the full path.
    txtDriveLabel->setToolTip(
        QString::fromStdString(TResultsModel::ItemPath(FModel.CurrentPath())));
    const auto used = FModel.UsedSpace();
    // The model may have no used size for the folder; the text is then left empty.
    txtUsed->setText(used ? QString::fromStdString(LocalSize(*used)) : QString());
    // Both read the folder as it is now: a saved scan's folders may not be here at all.
    const bool live = FModel.CanDelete() && !FModel.CurrentFolderUnreadable();
    btnFileTypes->setEnabled(live);
    btnFindDuplicates->setEnabled(live);
    ShowCurrentLevel();
    ShowFiles();
    // The current row is where the keys start; it is chosen only once the user moves or clicks.
    FFolderList->setCurrentRow(FFolderList->count() > 0 ? 0 : -1, QItemSelectionModel::NoUpdate);
}

void TfrResultsFrame::ShowCurrentLevel() {
    // Clearing deletes the old items, so no pointer to an earlier row may be kept across a
    // rebuild.
    FFolderList->clear();
    const auto& level = FModel.CurrentLevel();
    const auto& colors = FModel.LevelColors();
    const auto whole = FModel.LevelSize();
    std::vector<TPieSlice> slices;
    QStringList toolTips;
    // level[i] and colors[i] go together: each slice and its list row share a colour.
    for (std::size_t i = 0; i < level.size(); ++i) {
        const auto& entry = level[i];
        // An empty key marks the remainder entry, which has no path of its own.
        const auto label = entry.Key.empty()
                               ? Tr("Smaller objects...")
                               : QString::fromStdString(TResultsModel::SliceLabel(entry.Key));
        slices.push_back({label, static_cast<double>(entry.Value), QColor::fromRgba(colors[i])});
        const auto name =
            entry.Key.empty() ? label : QString::fromStdString(TResultsModel::ItemPath(entry.Key));
        const auto size = QString::fromStdString(LocalSize(entry.Value));
        if (entry.Key.empty()) {
            const auto holds = RemainderText();
            // The slice's tip has three lines: the name, what the remainder holds, and its size.
            toolTips << name + QLatin1Char('\n') + holds + QLatin1Char('\n') + size;
            auto* row = new TFolderListBoxItem(TFolderListBoxItem::TRow::Remainder, label,
                                               entry.Value, colors[i]);
            // The remainder row's own tip gives only the counts.
            row->setToolTip(holds);
            row->SetShareText(ShareText(entry.Value, whole));
            FFolderList->addItem(row);
        } else {
            toolTips << name + QLatin1Char('\n') + size;
            auto* row = new TFolderListBoxItem(true, entry.Value, colors[i], entry.Key);
            row->SetShareText(ShareText(entry.Value, whole));
            FFolderList->addItem(row);
        }
    }
    const auto& subfolders = FModel.Subfolders();
    // Subfolders from SlicedFolders on have no slice of their own; they follow the sliced ones in
    // the remainder's colour, which is why ShowRemainder selects the rows after the remainder row.
    for (auto i = FModel.SlicedFolders(); i < subfolders.size(); ++i) {
        auto* row = new TFolderListBoxItem(true, subfolders[i].Value,
                                           TResultsModel::SmallerObjectsColor, subfolders[i].Key);
        row->SetShareText(ShareText(subfolders[i].Value, whole));
        FFolderList->addItem(row);
    }
    // Setting the slices resets the chart's hover, press and current slice; the tips are set in
    // the same order as the slices.
    FSpaceChart->SetSlices(std::move(slices));
    FSpaceChart->SetSliceToolTips(std::move(toolTips));
    // A folder of files alone would be one disc of "Smaller objects...": its files are in the
    // list, and the pie says so instead.
    FSpaceChart->SetEmptyText(level.empty() && whole > 0 ? Tr("This folder holds only files")
                                                         : QString());
}

QString TfrResultsFrame::RemainderText() const {
    // Parts that are zero are left out, so a remainder with nothing to count gives an empty
    // string.
    const auto contents = FModel.RemainderContents();
    QStringList parts;
    if (contents.Folders > 0) {
        parts << CountText(contents.Folders, "1 folder", "%s folders");
    }
    if (contents.Files > 0) {
        parts << CountText(contents.Files, "1 file", "%s files");
    }
    if (contents.InBin > 0) {
        parts << Tr("%s in the bin")
                     .replace(QStringLiteral("%s"),
                              QString::fromStdString(
                                  LocalNumber(static_cast<std::int64_t>(contents.InBin))));
    }
    return parts.join(QStringLiteral(", "));
}

// Files go in after the folders, the biggest first; past the first ones a row offers the rest,
// so that a folder of a hundred thousand files opens as fast as one of five.
void TfrResultsFrame::ShowFiles() {
    const auto& files = FModel.Files();
    // At most kShownFiles rows at first; the rest wait for the "Show all" row.
    const auto shown = std::min(files.size(), TResultsModel::kShownFiles);
    AddFileRows(0, shown);
    if (shown < files.size()) {
        // The "Show all" row has no path and a size of 0, and its count is of all the files.
        FFolderList->addItem(new TFolderListBoxItem(
            TFolderListBoxItem::TRow::MoreFiles,
            Tr("Show all %s files")
                .replace(QStringLiteral("%s"), QString::fromStdString(LocalNumber(
                                                   static_cast<std::int64_t>(files.size())))),
            0, TResultsModel::FileColor));
    }
}

// Adds the files in [first, end), each with its share of the whole level.
void TfrResultsFrame::AddFileRows(std::size_t first, std::size_t end) {
    const auto& files = FModel.Files();
    const auto whole = FModel.LevelSize();
    for (auto i = first; i < end; ++i) {
        auto* row =
            new TFolderListBoxItem(false, files[i].Value, TResultsModel::FileColor, files[i].Key);
        row->SetShareText(ShareText(files[i].Value, whole));
        FFolderList->addItem(row);
    }
}

void TfrResultsFrame::ShowAllFiles() {
    const auto rows = FFolderList->count();
    // Only acts while the last row is the "Show all" row, so a second call does nothing.
    if (rows == 0 || FFolderList->ItemAt(rows - 1)->FRow != TFolderListBoxItem::TRow::MoreFiles) {
        return;
    }
    // takeItem gives the row up without deleting it, so it is deleted here.
    delete FFolderList->takeItem(rows - 1);
    AddFileRows(TResultsModel::kShownFiles, FModel.Files().size());
    // The current row goes to where the "Show all" row stood, which is now the first file just
    // added.
    FFolderList->setCurrentRow(rows - 1, QItemSelectionModel::NoUpdate);
}

void TfrResultsFrame::ShowRemainder() {
    // Selects every item row after the remainder row: the unsliced subfolders and the files. The
    // "Show all" row is skipped because it is not an item.
    FFolderList->clearSelection();
    QListWidgetItem* first = nullptr;
    bool after = false;
    for (int row = 0; row < FFolderList->count(); ++row) {
        auto* item = FFolderList->ItemAt(row);
        if (item->FRow == TFolderListBoxItem::TRow::Remainder) {
            after = true;
        } else if (after && item->IsItem()) {
            item->setSelected(true);
            // Only the first selected row is kept, to become current and scroll to the top.
            first = first != nullptr ? first : item;
        }
    }
    if (first != nullptr) {
        FFolderList->setCurrentItem(first, QItemSelectionModel::NoUpdate);
        FFolderList->scrollToItem(first, QAbstractItemView::PositionAtTop);
    }
}

// The item's path, its size to the byte, and for a folder what it holds now.
QString TfrResultsFrame::BinItemTip(const TCollectedItem& item) const {
    // The size is given to the byte here, unlike the rounded size the row shows.
    auto tip = QString::fromStdString(TResultsModel::ItemPath(item.Path)) + QLatin1Char('\n') +
               ExactSizeText(item.Size);
    if (!item.IsFolder) {
        return tip;
    }
    // A folder the model has no counts for gets no "Holds" line.
    if (const auto counts = FModel.FolderCounts(item.Path)) {
        QStringList parts;
        if (counts->Folders > 0) {
            parts << CountText(counts->Folders, "1 folder", "%s folders");
        }
        // A folder with nothing in it still says what it holds: no folders and no files gives "0
        // files".
        if (counts->Files > 0 || counts->Folders == 0) {
            parts << CountText(counts->Files, "1 file", "%s files");
        }
        tip += QLatin1Char('\n') +
               Tr("Holds %s").replace(QStringLiteral("%s"), parts.join(QStringLiteral(", ")));
    }
    return tip;
}

void TfrResultsFrame::UpdateBin() {
    // The bin list is rebuilt from the model each time, never edited in place.
    FCollectedListBox->clear();
    for (const auto& item : FModel.Bin()) {
        auto* listItem = new TFolderListBoxItem(item.IsFolder, item.Size,
                                                FModel.ItemColor(item.Path), item.Path);
        // The checked state is what InBin reads, so every bin row counts as in the bin.
        listItem->setCheckState(Qt::Checked);
        // The item is captured by copy, so the tip outlives this loop; counts are asked of the
        // model only when the tip is shown.
        listItem->SetToolTipSource([this, item] { return BinItemTip(item); });
        FCollectedListBox->addItem(listItem);
    }
    const auto count = static_cast<int>(FModel.Bin().size());
    // A saved scan names files that are elsewhere or may have changed: its bin stays shut, and
    // says why.
    const bool readOnly = !FModel.CanDelete() && FModel.Source().Scan != nullptr;
    // Read-only: no drop arrow, the Delete button shown but disabled, no drops, and Collect and
    // Open greyed out. Otherwise the button shows only once the bin holds something.
    imgDropArrow->setVisible(count == 0 && !readOnly);
    imgDropArrowActive->setVisible(count > 0);
    btnDelete->setVisible(count > 0 || readOnly);
    btnDelete->setEnabled(!readOnly);
    ltBin->setAcceptDrops(!readOnly);
    FCollectedListBox->viewport()->setAcceptDrops(!readOnly);
    miCollect->setEnabled(!readOnly);
    miShowInFileManager->setEnabled(!readOnly);
    rcCollected->setVisible(count > 0);
    // Empty: 85 pixels. Two items: 26 * 2 + 90 = 142. Past four items the height stops growing and
    // the list scrolls.
    ltBin->setFixedHeight(count == 0 ? kEmptyBinHeight
                                     : TFolderListBoxItem::kItemHeight *
                                               std::min(count, kBinVisibleItems) +
                                           kBinExtraHeight);
    if (readOnly) {
        txtDropHere->setText(
            Tr("Read-only saved scan: its files may be on another machine or have changed since")
                .toHtmlEscaped());
    } else if (count == 0) {
        txtDropHere->setText(Tr("Drag and drop files here to collect them").toHtmlEscaped());
    } else {
        txtDropHere->setText(CollectedSizeHtml(
            QString::fromStdString(LocalSize(FModel.GetCollectedSize())), Tr("selected")));
    }
    // The model re-opened the folder shown when the bin changed.
    if (!FModel.CurrentPath().empty()) {
        ShowOpenedFolder();
    }
}

void TfrResultsFrame::UpdateTranslation() {
    txtFreeSpace->setText(Tr("Free space:"));
    txtTotalSpace->setText(Tr("Total space:"));
    btnDelete->setText(Tr("Delete"));
    // The button fits its translated text plus 30 pixels.
    btnDelete->setFixedWidth(btnDelete->fontMetrics().horizontalAdvance(btnDelete->text()) + 30);
    miShowInFileManager->setText(Tr("Open in file manager"));
    miCollect->setText(Tr("Collect"));
    miRemoveFromBin->setText(Tr("Remove from bin"));
    miCopyPath->setText(Tr("Copy path"));
    btnFileTypes->setText(Tr("File types"));
    btnFindDuplicates->setText(Tr("Find duplicates"));
    ltNavigation->UpdateTranslation();
    ShowMeasure();
    // Together these rewrite every text that depends on the language, including counts and sizes
    // written the language's way.
    UpdateBin();
    ShowFigures();
    // Before the first scan no folder has been opened, so there is nothing to show again.
    if (!FRootPath.empty()) {
        ShowOpenedFolder();
    }
}

void TfrResultsFrame::SpaceChartClickSeries(int index) {
    const auto& level = FModel.CurrentLevel();
    if (index < 0 || static_cast<std::size_t>(index) >= level.size()) {
        return;
    }
    // A copy, since OpenPath replaces the level this key came from.
    const auto key = level[static_cast<std::size_t>(index)].Key;
    if (key.empty()) {
        ShowRemainder();
    } else if (!FModel.IsCollected(key)) {
        // The key gets a trailing separator before it is opened, so "C:\Data" opens as "C:\Data\".
        OpenPath(WithDelimiter(key));
    }
}

void TfrResultsFrame::OpenParent() {
    const auto& crumbs = FModel.Crumbs();
    if (crumbs.empty()) {
        return;
    }
    // Copied before opening, so the folder just left can be found in the parent's list.
    const auto left = FModel.CurrentPath();
    // A copy: opening a folder replaces the crumbs.
    const TNativeString parent = crumbs.size() > 1 ? crumbs[crumbs.size() - 2].Target : FRootPath;
    OpenPath(parent);
    // Makes the folder just left the current row, or row 0 when it is not in the list.
    SelectListItem(left, 0);
}

std::optional<TDraggedItem> TfrResultsFrame::SliceItem(int index) const {
    const auto& level = FModel.CurrentLevel();
    if (index < 0 || static_cast<std::size_t>(index) >= level.size()) {
        return std::nullopt;
    }
    const auto& entry = level[static_cast<std::size_t>(index)];
    // The remainder and collected folders cannot be dragged or given a menu.
    if (entry.Key.empty() || FModel.IsCollected(entry.Key)) {
        return std::nullopt;
    }
    // Only folders get slices, so the item is always a folder.
    return TDraggedItem{entry.Key, entry.Value, true};
}

void TfrResultsFrame::SelectListItem(const TNativeString& path, int fallbackRow) {
    // Paths are compared in NativeFolderKey form on both sides, not as raw strings.
    const auto wanted = platform::path_forms::NativeFolderKey(path);
    for (int row = 0; row < FFolderList->count(); ++row) {
        const auto* item = FFolderList->ItemAt(row);
        if (item->IsItem() && platform::path_forms::NativeFolderKey(item->FPath) == wanted) {
            FFolderList->setCurrentRow(row, QItemSelectionModel::NoUpdate);
            return;
        }
    }
    // The fallback is clamped to the last row; an empty list gives -1, which leaves no current
    // row.
    FFolderList->setCurrentRow(std::min(fallbackRow, FFolderList->count() - 1),
                               QItemSelectionModel::NoUpdate);
}

void TfrResultsFrame::FolderItemClick(TFolderListBoxItem* item) {
    if (item != nullptr && item->FRow == TFolderListBoxItem::TRow::Remainder) {
        ShowRemainder();
        return;
    }
    if (item != nullptr && item->FRow == TFolderListBoxItem::TRow::MoreFiles) {
        ShowAllFiles();
        return;
    }
    // Files, items in the bin and empty clicks open nothing.
    if (item == nullptr || !item->FIsFolder || item->InBin()) {
        return;
    }
    // The path is copied because OpenPath clears the list and with it this item.
    const auto path = item->FPath;
    OpenPath(path);
}

void TfrResultsFrame::CollectItem(const TDraggedItem& item) {
    // Called at the end of a drop as well, so the chart takes the mouse again even before
    // ItemDragEnded arrives.
    SetChartHitTest(true);
    // The model gets the path and size together with whether the item is a folder.
    FModel.Collect({item.Path, item.Size}, item.IsFolder);
    UpdateBin();
}

void TfrResultsFrame::ListCollect(const QList<TFolderListBoxItem*>& items) {
    // Copies: every item collected rebuilds the list.
    std::vector<TDraggedItem> chosen;
    // Starts at the row count so that a min over the chosen rows finds the first one; with none
    // chosen it stays past the end and is clamped below.
    int row = FFolderList->count();
    for (const auto* item : items) {
        if (!item->InBin() && item->IsItem()) {
            chosen.push_back({item->FPath, item->FSpaceUsed, item->FIsFolder});
            // Rows 3 and 5 collected give row 3; after the rebuild the row that moved up into
            // place 3 becomes current.
            row = std::min(row, FFolderList->row(item));
        }
    }
    for (const auto& item : chosen) {
        CollectItem(item);
    }
    // The next Delete takes the row that moved up into its place.
    FFolderList->setCurrentRow(std::min(row, FFolderList->count() - 1),
                               QItemSelectionModel::NoUpdate);
}

void TfrResultsFrame::StartSliceDrag(int index) {
    const auto item = SliceItem(index);
    if (!item) {
        return;
    }
    // The drag runs until the drop or cancel, and FOwnDrag stays set for that whole time so that
    // the bin accepts it.
    auto* drag = new QDrag(FSpaceChart);
    drag->setMimeData(TFolderListBox::MimeFor(*item));
    FOwnDrag = true;
    drag->exec(Qt::CopyAction);
    FOwnDrag = false;
    // Cleared here too, since a drop outside the bin leaves its highlight from the last DragMove.
    SetBinDropTarget(false);
}

void TfrResultsFrame::ShowItemMenu(const TDraggedItem& item, bool inBin, QPoint globalPosition) {
    // Stored for the actions, which run after the menu closes.
    FMenuItem = item;
    miCollect->setVisible(!inBin);
    miRemoveFromBin->setVisible(inBin);
    // popup returns at once; the chosen action is handled through the connections made in
    // BuildItemMenu.
    FItemMenu->popup(globalPosition);
}

void TfrResultsFrame::CopyPath(const TNativeString& path) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(TResultsModel::ItemPath(path)));
}

void TfrResultsFrame::RemoveFromBin(const QList<TFolderListBoxItem*>& items) {
    // Copies: every item taken out rebuilds the bin.
    std::vector<TNativeString> paths;
    // As in ListCollect, the count is the start value of the min over the removed rows.
    int row = FCollectedListBox->count();
    for (const auto* item : items) {
        paths.push_back(item->FPath);
        row = std::min(row, FCollectedListBox->row(item));
    }
    for (const auto& path : paths) {
        FModel.Uncollect(path);
    }
    UpdateBin();
    // The current row is clamped after the rebuild. An empty bin hides its list, so a list that
    // had the focus gives it to the folder list.
    if (FCollectedListBox->count() > 0) {
        FCollectedListBox->setCurrentRow(std::min(row, FCollectedListBox->count() - 1),
                                         QItemSelectionModel::NoUpdate);
    } else if (FCollectedListBox->hasFocus()) {
        FFolderList->setFocus();
    }
}

void TfrResultsFrame::btnDeleteClick() {
    // The page is veiled while the modal delete dialog is open.
    SetFadeOpacity(0.9);
    const auto result =
        TfmDeleteDialog::ShowDeleteDialog(FModel.GetCollectedSize(), FModel.Bin(), this);
    if (result == TfmDeleteDialog::mrContinue) {
        // Continue asks for a rescan of the same entry, or of kNoScanEntry when no result is
        // shown.
        DefaultMessageManager().Send<TRescanMessage>(this, FShown.Result ? FShown.Result->Entry()
                                                                         : kNoScanEntry);
    }
    SetFadeOpacity(0);
}

void TfrResultsFrame::crDisksAndFoldersClick() {
    DefaultMessageManager().Send<TChangeStepMessage>(this, TCurrentStep::csDrives);
}

void TfrResultsFrame::SetFadeOpacity(double opacity) {
    // The veil is sized to the page and raised over every sibling before it is shown.
    SetResultsVeil(rcFade, opacity);
    rcFade->setGeometry(rect());
    rcFade->raise();
    rcFade->setVisible(opacity > 0);
}

void TfrResultsFrame::SetChartHitTest(bool enabled) {
    // While this is set, mouse events go through the chart to whatever lies beneath it.
    FSpaceChart->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void TfrResultsFrame::SetBinDropTarget(bool on) {
    // Repolishing costs a style pass, so an unchanged value returns early.
    if (ltBin->property("dropTarget").toBool() == on) {
        return;
    }
    ltBin->setProperty("dropTarget", on);
    // The style sheet picks the property up only when the widget is polished again.
    ltBin->style()->unpolish(ltBin);
    ltBin->style()->polish(ltBin);
    ltBin->update();
}

bool TfrResultsFrame::eventFilter(QObject* watched, QEvent* event) {
    // Events arriving before BuildBin has made the list, and events of other objects, get the
    // default handling.
    if (FCollectedListBox == nullptr ||
        (watched != ltBin && watched != FCollectedListBox->viewport())) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Only the page's own drags that carry items are accepted; the move events keep the bin
        // highlighted.
        if (FOwnDrag && !TFolderListBox::DraggedItems(drag->mimeData()).empty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            SetBinDropTarget(true);
            return true;
        }
        // Refused drags go on to the watched widget's own handling.
        return false;
    }
    case QEvent::DragLeave:
        SetBinDropTarget(false);
        // Leaving clears the highlight but does not use up the event.
        return false;
    case QEvent::Drop: {
        SetBinDropTarget(false);
        auto* drop = static_cast<QDropEvent*>(event);
        // Only a drag this page started may fill its bin: one from another window (another
        // scan, a saved scan, another program) names paths this scan never listed.
        const auto items =
            FOwnDrag ? TFolderListBox::DraggedItems(drop->mimeData()) : std::vector<TDraggedItem>();
        // An empty item list, whether from a foreign drag or from mime data that is not ours, is
        // not accepted.
        if (!items.empty()) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            for (const auto& item : items) {
                CollectItem(item);
            }
            return true;
        }
        return false;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TfrResultsFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the veil covering the page as it resizes.
    rcFade->setGeometry(rect());
}

void TfrResultsFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The folder list takes the keys each time the page is shown.
    FFolderList->setFocus();
}

// Given the keys as a whole, as when it is shown, the page hands them to the level's list.
void TfrResultsFrame::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus reason is passed on so that the list behaves as if it had been focused directly.
    FFolderList->setFocus(event->reason());
}

void TfrResultsFrame::keyPressEvent(QKeyEvent* event) {
    // Backspace and Alt+Left reach the page when the lists leave them to it; both open the parent
    // folder.
    if (TFolderListBox::IsUpKey(*event)) {
        OpenParent();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrResultsFrame::mousePressEvent(QMouseEvent* event) {
    // The mouse back button also goes up a level, wherever on the page it is pressed.
    if (event->button() == Qt::BackButton) {
        OpenParent();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace korvane

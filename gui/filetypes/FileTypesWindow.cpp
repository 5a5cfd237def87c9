/*
 * Runs the file types window. It shows a table of extensions with their bytes, file counts and
 * shares of the total, and below it the biggest files of the chosen type, which can be handed to
 * the bin. When FScanTable holds a table at Start, the totals come from it and show at once. That
 * table lacks each type's files, so choosing a type starts the counting worker, and FilesFoundNow
 * merges its files in by extension. Otherwise the worker counts the folder from the start. Either
 * way, a 100 ms timer polls FDone, and the GUI thread joins the worker only once it has finished.
 */
#include "gui/filetypes/FileTypesWindow.h"

#include "base/TextFormat.h"
#include "common/NumberFormat.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/ElidedLabels.h"
#include "gui/base/TranslationSupport.h"
#include "gui/filetypes/ShareBarDelegate.h"
#include "scan/DisplayText.h"
#include "scan/ResultsModel.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <new>

namespace korvane {

namespace {

constexpr int kPollMilliseconds = 100;
// Shares are shown to a tenth of a percent: a share of 0.12345 rounds to 123 tenths, printed
// through LocalTenths with a percent sign.
constexpr int kTenthsOfAPercent = 1000;
// Columns of the types table; colTypeCount is the number of columns, not a column.
enum TTypeColumn : int { colType, colSize, colFiles, colShare, colTypeCount };
// Columns of the files table; colFileCount likewise counts them.
enum TFileColumn : int { colFile, colFolder, colFileSize, colFileCount };
// Where a type row keeps its place in the table, and a file row its place among the type's files.
constexpr int kRowRole = Qt::UserRole;

QString Text(const char* english, std::initializer_list<TFormatValue> values) {
    return QString::fromStdString(FormatText(Tr(english).toStdString(), values));
}

// Files without an extension get their own row name; the rest are shown with a leading dot.
QString TypeName(const TNativeString& extension) {
    return extension.empty() ? Tr("No extension")
                             : QStringLiteral(".") + QString::fromStdString(DisplayText(extension));
}

// Shared setup of both flat tables; the column count follows the headers given.
QTreeWidget* MakeTable(const QStringList& headers, QWidget* parent) {
    auto* table = new QTreeWidget(parent);
    table->setColumnCount(static_cast<int>(headers.size()));
    table->setHeaderLabels(headers);
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    table->header()->setStretchLastSection(false);
    return table;
}

} // namespace

TfmFileTypes::TfmFileTypes(TNativeString folder, platform::TFileCounting counting,
                           TAddToBin addToBin, QWidget* parent)
    : QDialog(parent), FFolder(std::move(folder)), FCounting(counting),
      FAddToBin(std::move(addToBin)) {
    setObjectName(QStringLiteral("fmFileTypes"));
    setWindowTitle(Tr("File types"));
    resize(FitToScreen({760, 600}));

    auto* page = new QVBoxLayout(this);
    // Elided, so that a long path cannot widen the window past the screen; the tip holds it whole.
    txtFolder = new TElidedLabel(this);
    txtFolder->setText(Text("File types in %s", {TResultsModel::ItemPath(FFolder)}));
    txtFolder->setToolTip(QString::fromStdString(TResultsModel::ItemPath(FFolder)));
    page->addWidget(txtFolder);
    auto* statusRow = new QHBoxLayout();
    txtStatus = new QLabel(this);
    txtStatus->setWordWrap(true);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    btnCancel->hide();
    // Cancel only raises the stop flag; the worker still ends, and PollCount reports the outcome.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FStop.store(true, std::memory_order_relaxed);
        btnCancel->setEnabled(false);
    });
    statusRow->addWidget(txtStatus, 1);
    statusRow->addWidget(btnCancel);
    page->addLayout(statusRow);

    tvTypes = MakeTable({Tr("Type"), Tr("Size"), Tr("Files"), Tr("Share")}, this);
    tvTypes->setObjectName(QStringLiteral("tvTypes"));
    tvTypes->setItemDelegateForColumn(colShare, new TShareBarDelegate(tvTypes));
    tvTypes->header()->setSectionResizeMode(colType, QHeaderView::Stretch);
    // Choosing a type lists its files or, for a scan's table, starts finding them.
    connect(tvTypes, &QTreeWidget::itemSelectionChanged, this, [this] { ShowFilesOfType(); });
    page->addWidget(tvTypes, 3);

    txtFiles = new QLabel(this);
    page->addWidget(txtFiles);
    tvFiles = MakeTable({Tr("File"), Tr("Folder"), Tr("Size")}, this);
    tvFiles->setObjectName(QStringLiteral("tvFiles"));
    tvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvFiles->header()->setSectionResizeMode(colFolder, QHeaderView::Stretch);
    // Add to bin is enabled only while file rows are selected; AddToBin disables it after handing
    // them over.
    connect(tvFiles, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnAddToBin->setEnabled(!tvFiles->selectedItems().isEmpty()); });
    page->addWidget(tvFiles, 2);

    auto* buttons = new QHBoxLayout();
    btnAddToBin = new QPushButton(Tr("Add to bin"), this);
    btnAddToBin->setEnabled(false);
    btnClose = new QPushButton(Tr("Close"), this);
    connect(btnAddToBin, &QPushButton::clicked, this, [this] { AddToBin(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    for (auto* button : {btnCancel, btnAddToBin, btnClose}) {
        SetKvxButtonStyle(button);
    }
    buttons->addStretch(1);
    buttons->addWidget(btnAddToBin);
    buttons->addWidget(btnClose);
    page->addLayout(buttons);

    FPollTimer = new QTimer(this);
    FPollTimer->setInterval(kPollMilliseconds);
    connect(FPollTimer, &QTimer::timeout, this, [this] { PollCount(); });
}

TfmFileTypes::~TfmFileTypes() {
    StopCount();
}

// Does nothing while counting or once totals exist. A scan's table is moved into FTotals and shown
// without starting a worker.
void TfmFileTypes::Start() {
    if (Counting() || FTotals) {
        return;
    }
    if (FScanTable) {
        FTotals = std::move(FScanTable);
        // A moved-from optional still holds a value, so it is emptied here and the table is never
        // taken twice.
        FScanTable.reset();
        txtStatus->setText(Text("Files counted: %0:s (%1:s)",
                                {LocalNumber(FTotals->Files), LocalSize(FTotals->Bytes)}));
        txtFiles->setText(Tr("Choose a type to list its biggest files."));
        ShowTypes();
        return;
    }
    txtStatus->setText(Tr("Counting the files..."));
    StartWorker();
}

// Both flags are cleared because the worker may run again, to find a scan table's files after a
// stop or failure. The Cancel button is rearmed and shown for each run.
void TfmFileTypes::StartWorker() {
    FStop.store(false, std::memory_order_relaxed);
    FDone.store(false, std::memory_order_relaxed);
    btnCancel->setEnabled(true);
    btnCancel->show();
    // On lack of memory FFound is emptied, which CountEnded and FilesFoundNow report as a failure.
    FWorker = std::thread([this] {
        try {
            FFound = CountFileTypes(FFolder, FCounting, FStop, kBiggestFiles);
        } catch (const std::bad_alloc&) {
            FFound.reset();
        }
        FDone.store(true, std::memory_order_release);
    });
    FPollTimer->start();
}

// Stops first, then joins, so closing waits only until the worker notices the flag.
void TfmFileTypes::StopCount() {
    FStop.store(true, std::memory_order_relaxed);
    if (FWorker.joinable()) {
        FWorker.join();
    }
    FPollTimer->stop();
}

void TfmFileTypes::reject() {
    StopCount();
    QDialog::reject();
}

void TfmFileTypes::PollCount() {
    if (FDone.load(std::memory_order_acquire)) {
        FWorker.join();
        FPollTimer->stop();
        CountEnded();
    }
}

// If totals already exist, the worker was fetching files for a scan's table, so FilesFoundNow
// takes the result; otherwise it is the full count.
void TfmFileTypes::CountEnded() {
    btnCancel->hide();
    if (FTotals) {
        FilesFoundNow();
        return;
    }
    if (!FFound || FFound->RootNotEntered) {
        txtStatus->setText(Tr("The files could not be counted: the folder cannot be read, or there "
                              "is not enough memory."));
        return;
    }
    if (FFound->Stopped) {
        txtStatus->setText(Tr("The count was stopped."));
        return;
    }
    FTotals = std::move(FFound);
    // A counted table already carries each type's biggest files.
    FFilesFound = true;
    txtStatus->setText(Text("Files counted: %0:s (%1:s)",
                            {LocalNumber(FTotals->Files), LocalSize(FTotals->Bytes)}));
    ShowTypes();
}

// The scan's table stays as it is shown; the count gives each type its biggest files.
void TfmFileTypes::FilesFoundNow() {
    // Failures here go to the files label and leave the types table and status as shown.
    // FFilesFound stays false, so choosing a type again starts another search.
    if (!FFound || FFound->RootNotEntered || FFound->Stopped) {
        txtFiles->setText(FFound && FFound->Stopped ? Tr("The search for the files was stopped.")
                                                    : Tr("The files could not be counted: the "
                                                         "folder cannot be read, or there is not "
                                                         "enough memory."));
        return;
    }
    // Rows are matched by extension, not by position. A scan row with no counted match keeps the
    // list it had.
    for (auto& row : FTotals->Rows) {
        const auto found = std::find_if(
            FFound->Rows.begin(), FFound->Rows.end(),
            [&row](const TFileTypeRow& counted) { return counted.Extension == row.Extension; });
        if (found != FFound->Rows.end()) {
            row.Biggest = std::move(found->Biggest);
        }
    }
    FFound.reset();
    FFilesFound = true;
    // Refreshes the files list for the type still selected.
    ShowFilesOfType();
}

void TfmFileTypes::ShowTypes() {
    const auto& rows = FTotals->Rows;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& row = rows[index];
        // A type's part of all counted bytes, set to 0 when the total is zero so nothing is
        // divided by it.
        const double share =
            FTotals->Bytes > 0 ? static_cast<double>(row.Bytes) / FTotals->Bytes : 0;
        auto* item = new QTreeWidgetItem(tvTypes);
        // The row keeps its index in FTotals->Rows, so a selection maps back to its data; the
        // palette colour uses the same index.
        item->setData(colType, kRowRole, static_cast<qulonglong>(index));
        item->setText(colType, TypeName(row.Extension));
        item->setText(colSize, QString::fromStdString(LocalSize(row.Bytes)));
        item->setText(colFiles, QString::fromStdString(LocalNumber(row.Files)));
        item->setText(colShare, QString::fromStdString(LocalTenths(
                                    static_cast<std::int64_t>(share * kTenthsOfAPercent + 0.5))) +
                                    QStringLiteral(" %"));
        for (const auto column : {colSize, colFiles, colShare}) {
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setData(colShare, TShareBarDelegate::ShareRole, share);
        item->setData(colShare, TShareBarDelegate::ColorRole,
                      QColor::fromRgba(TResultsModel::PaletteColor(index)));
    }
    for (const auto column : {colSize, colFiles, colShare}) {
        tvTypes->resizeColumnToContents(column);
    }
    // A counted table names the biggest type's files at once; the scan's has them found when a
    // type is chosen.
    if (!rows.empty() && FFilesFound) {
        tvTypes->setCurrentItem(tvTypes->topLevelItem(0));
    }
}

// Clears the list first, so no path out of here leaves rows of an earlier type.
void TfmFileTypes::ShowFilesOfType() {
    tvFiles->clear();
    const auto selected = tvTypes->selectedItems();
    if (!FTotals || selected.isEmpty()) {
        txtFiles->clear();
        return;
    }
    // Remembered for AddToBin, which reads this type's files.
    FShownType = selected.front()->data(colType, kRowRole).toULongLong();
    // Without files yet, the first choice starts the worker. Choosing again while it runs only
    // records the type, and FilesFoundNow then shows whichever type is selected.
    if (!FFilesFound) {
        if (!Counting()) {
            txtFiles->setText(Tr("Finding the biggest files..."));
            StartWorker();
        }
        return;
    }
    const auto& row = FTotals->Rows[FShownType];
    const auto type = TypeName(row.Extension).toStdString();
    // The caption says "biggest" only when fewer files are kept than the type has: 3 kept of 10
    // files reads as the biggest 3, while 10 kept of 10 reads as all files of the type.
    txtFiles->setText(row.Biggest.size() < static_cast<std::size_t>(row.Files)
                          ? Text("The biggest %0:s files of type %1:s",
                                 {LocalNumber(static_cast<std::int64_t>(row.Biggest.size())), type})
                          : Text("Files of type %s", {type}));
    for (const auto& file : row.Biggest) {
        auto* item = new QTreeWidgetItem(tvFiles);
        item->setText(colFile, QString::fromStdString(TResultsModel::ItemName(file.Key)));
        item->setText(colFolder, QString::fromStdString(TResultsModel::ItemPath(
                                     std::filesystem::path(file.Key).parent_path().native())));
        item->setText(colFileSize, QString::fromStdString(LocalSize(file.Value)));
        item->setTextAlignment(colFileSize, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(colFile, QString::fromStdString(TResultsModel::ItemPath(file.Key)));
        // Each row stores its index in Biggest, taken from the element's address, so AddToBin can
        // find the file again.
        item->setData(colFile, kRowRole, static_cast<qulonglong>(&file - row.Biggest.data()));
    }
    tvFiles->resizeColumnToContents(colFileSize);
    tvFiles->setColumnWidth(colFile, tvFiles->width() / 3);
}

// Hands each selected file with its size to the callback. The row is then set to no flags, so it
// cannot be selected and handed over again.
void TfmFileTypes::AddToBin() {
    const auto& biggest = FTotals->Rows[FShownType].Biggest;
    for (auto* item : tvFiles->selectedItems()) {
        const auto& file = biggest[item->data(colFile, kRowRole).toULongLong()];
        FAddToBin(file.Key, file.Value);
        // Shown as taken, so that it is not handed over twice.
        item->setFlags(Qt::NoItemFlags);
        item->setToolTip(colFile, Tr("In the bin"));
    }
    btnAddToBin->setEnabled(false);
}

} // namespace korvane

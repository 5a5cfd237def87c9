/*
 * Runs the duplicate search window. Start launches a worker thread that lists the files under the
 * folder and passes them to the finder. The GUI thread never waits on the worker while it runs: a
 * 100 ms timer shows the finder's progress and, once FDone is set, joins the thread and moves a
 * finished result into FReport. From then on the tree's check boxes are the marks. The keep rules
 * rewrite them through ApplyMarks, ShowMarked totals them, and AddToBin passes ticked copies to
 * the bin. FInBin records which copies the bin already holds, so they stay ticked and disabled.
 */
#include "gui/duplicates/DuplicatesWindow.h"

#include "base/TextFormat.h"
#include "common/NumberFormat.h"
#include "duplicates/FileListing.h"
#include "gui/base/AppColors.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/ElidedLabels.h"
#include "gui/base/PathText.h"
#include "gui/base/TranslationSupport.h"
#include "platform/FileContent.h"
#include "scan/ResultsModel.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <new>

namespace korvane {

namespace {

// How often the GUI thread checks the worker; between checks it shows the finder's progress.
constexpr int kPollMilliseconds = 100;
// The progress bar runs from 0 to this, so the read fraction shows in thousandths: 0.4567 read
// truncates to 456.
constexpr int kProgressSteps = 1000;
// Columns of the group tree; colCount is the number of columns, not a column.
enum TColumn : int { colFile, colFolder, colSize, colModified, colCount };

// Translates the English pattern first, then fills its placeholders with the values.
QString Text(const char* english, std::initializer_list<TFormatValue> values) {
    return QString::fromStdString(FormatText(Tr(english).toStdString(), values));
}

// The copy's parent folder, passed through TResultsModel::ItemPath like the other paths shown.
QString FolderOf(const TNativeString& path) {
    return QString::fromStdString(
        TResultsModel::ItemPath(std::filesystem::path(path).parent_path().native()));
}

// Modification time as a local date and minute, from the file state's milliseconds since the
// epoch.
QString DateText(const platform::TFileState& state) {
    return QDateTime::fromMSecsSinceEpoch(platform::ModifiedMilliseconds(state))
        .toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

} // namespace

TfmDuplicates::TfmDuplicates(TNativeString folder, TDuplicatesBin bin, QWidget* parent)
    : QDialog(parent), FFolder(std::move(folder)), FBin(std::move(bin)) {
    setObjectName(QStringLiteral("fmDuplicates"));
    setWindowTitle(Tr("Duplicate files"));
    resize(FitToScreen({860, 560}));
    // Default chooser for the keep-in-folder rule; SetFolderChooser replaces it. An empty text
    // from the dialog, meaning cancel, maps to an empty path, which KeepInFolder treats as no
    // choice.
    FChooseFolder = [this](const TNativeString& start) {
        const auto chosen = QFileDialog::getExistingDirectory(
            this, Tr("Keep the copies in this folder"), TextFromPath(start),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        return chosen.isEmpty() ? TNativeString() : PathFromText(chosen).native();
    };

    auto* page = new QVBoxLayout(this);
    // Elided, so that a long path cannot widen the window past the screen; the tip holds it whole.
    txtFolder = new TElidedLabel(this);
    txtFolder->setText(Text("Duplicate files in %s", {TResultsModel::ItemPath(FFolder)}));
    txtFolder->setToolTip(QString::fromStdString(TResultsModel::ItemPath(FFolder)));
    page->addWidget(txtFolder);

    auto* progressRow = new QHBoxLayout();
    pbRead = new QProgressBar(this);
    pbRead->setRange(0, kProgressSteps);
    pbRead->setTextVisible(false);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    // Cancel only raises the stop flag that the worker and finder watch. The worker still ends
    // through PollSearch. The button is disabled so the request is not repeated.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FStop.store(true, std::memory_order_relaxed);
        btnCancel->setEnabled(false);
    });
    progressRow->addWidget(pbRead, 1);
    progressRow->addWidget(btnCancel);
    page->addLayout(progressRow);
    txtStatus = new QLabel(this);
    txtStatus->setWordWrap(true);
    page->addWidget(txtStatus);

    tvGroups = new QTreeWidget(this);
    tvGroups->setObjectName(QStringLiteral("tvGroups"));
    tvGroups->setColumnCount(colCount);
    tvGroups->setHeaderLabels({Tr("File"), Tr("Folder"), Tr("Size"), Tr("Modified")});
    tvGroups->header()->setSectionResizeMode(colFolder, QHeaderView::Stretch);
    tvGroups->header()->setStretchLastSection(false);
    tvGroups->setRootIsDecorated(false);
    tvGroups->setUniformRowHeights(true);
    // Every tick the user changes updates the marked total. Code that sets ticks blocks this
    // signal and calls ShowMarked once itself.
    connect(tvGroups, &QTreeWidget::itemChanged, this, [this] { ShowMarked(); });
    page->addWidget(tvGroups, 1);
    txtMarked = new QLabel(this);
    page->addWidget(txtMarked);
    txtRefusal = new QLabel(this);
    txtRefusal->setObjectName(QStringLiteral("txtRefusal"));
    txtRefusal->setWordWrap(true);
    SetTextColor(txtRefusal, colors::kErrorText);
    // Shown only when AddToBin refuses; the next ShowMarked hides it again.
    txtRefusal->hide();
    page->addWidget(txtRefusal);

    auto* buttons = new QHBoxLayout();
    btnKeepOldest = new QPushButton(Tr("Keep the oldest"), this);
    btnKeepNewest = new QPushButton(Tr("Keep the newest"), this);
    btnKeepInFolder = new QPushButton(Tr("Keep the one in folder..."), this);
    btnAddToBin = new QPushButton(Tr("Add to bin"), this);
    btnClose = new QPushButton(Tr("Close"), this);
    connect(btnKeepOldest, &QPushButton::clicked, this, [this] { MarkRule(TKeepRule::Oldest); });
    connect(btnKeepNewest, &QPushButton::clicked, this, [this] { MarkRule(TKeepRule::Newest); });
    connect(btnKeepInFolder, &QPushButton::clicked, this, [this] { KeepInFolder(); });
    connect(btnAddToBin, &QPushButton::clicked, this, [this] { AddToBin(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(btnKeepOldest);
    buttons->addWidget(btnKeepNewest);
    buttons->addWidget(btnKeepInFolder);
    buttons->addStretch(1);
    buttons->addWidget(btnAddToBin);
    buttons->addWidget(btnClose);
    page->addLayout(buttons);
    for (auto* button :
         {btnCancel, btnKeepOldest, btnKeepNewest, btnKeepInFolder, btnAddToBin, btnClose}) {
        SetKvxButtonStyle(button);
    }
    // The marking buttons wait for a report; ShowGroups enables them when it has at least one
    // group.
    for (auto* button : {btnKeepOldest, btnKeepNewest, btnKeepInFolder, btnAddToBin}) {
        button->setEnabled(false);
    }

    FPollTimer = new QTimer(this);
    FPollTimer->setInterval(kPollMilliseconds);
    connect(FPollTimer, &QTimer::timeout, this, [this] { PollSearch(); });
}

// Stopping and joining here keeps the worker from outliving the members it writes to.
TfmDuplicates::~TfmDuplicates() {
    StopSearch();
}

// A call while a search runs, or once a report exists, does nothing.
void TfmDuplicates::Start() {
    if (Searching() || FReport) {
        return;
    }
    txtStatus->setText(Tr("Listing the files..."));
    // The worker writes only FFound and FFailed. The GUI thread reads them only after seeing
    // FDone, so no lock is needed.
    FWorker = std::thread([this] {
        try {
            auto list = ListFiles(FFolder, 1, FStop);
            // A root that could not be entered counts as a failure. A stopped listing skips the
            // comparison and leaves FFound empty, which SearchEnded reports as stopped.
            if (list.RootNotEntered) {
                FFailed = true;
            } else if (!list.Stopped) {
                FFound = FFinder.Find(std::move(list.Files), FStop);
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory is caught on the worker, so the thread still sets FDone and
            // the poll still ends.
            FFailed = true;
        }
        FDone.store(true, std::memory_order_release);
    });
    FPollTimer->start();
}

// Used by Close, by reject and by the destructor. Raising the stop flag before joining lets the
// join return once the worker notices it, instead of after the whole search.
void TfmDuplicates::StopSearch() {
    FStop.store(true, std::memory_order_relaxed);
    if (FWorker.joinable()) {
        FWorker.join();
    }
    FPollTimer->stop();
}

void TfmDuplicates::reject() {
    StopSearch();
    QDialog::reject();
}

// The join here cannot block for long, because setting FDone is the worker's last step.
void TfmDuplicates::PollSearch() {
    if (FDone.load(std::memory_order_acquire)) {
        FWorker.join();
        FPollTimer->stop();
        SearchEnded();
        return;
    }
    // Progress is read from the finder while it works. When FilesToRead is 0, ShowProgress changes
    // nothing.
    ShowProgress(FFinder.Progress());
}

void TfmDuplicates::ShowProgress(const TDuplicateProgress& progress) {
    if (progress.FilesToRead == 0) {
        return;
    }
    // Bytes give the fraction when any are to be read, else files do, so a set of empty files
    // still moves the bar: 3 of 4 empty files read gives 0.75 and a bar value of 750.
    const auto done = progress.BytesToRead > 0
                          ? static_cast<double>(progress.BytesRead) / progress.BytesToRead
                          : static_cast<double>(progress.FilesRead) / progress.FilesToRead;
    pbRead->setValue(static_cast<int>(done * kProgressSteps));
    txtStatus->setText(Text("%0:s of %1:s files, %2:s of %3:s read",
                            {LocalNumber(progress.FilesRead), LocalNumber(progress.FilesToRead),
                             LocalSize(progress.BytesRead), LocalSize(progress.BytesToRead)}));
}

// Hides the progress row and shows one of three outcomes: failure, stop, or the groups found.
void TfmDuplicates::SearchEnded() {
    btnCancel->hide();
    pbRead->hide();
    if (FFailed) {
        txtStatus->setText(Tr("The search could not be done: the folder cannot be read, or there "
                              "is not enough memory."));
        return;
    }
    // No result, or one the finder marked as stopped, means the search was interrupted by the stop
    // flag.
    if (!FFound || FFound->Stopped) {
        txtStatus->setText(Tr("The search was stopped."));
        return;
    }
    // Only a finished, unstopped search becomes FReport, and the marking code and Report() rely on
    // that.
    FReport = std::move(FFound);
    std::int64_t wasted = 0;
    for (const auto& group : FReport->Groups) {
        wasted += group.Wasted();
    }
    auto status = FReport->Groups.empty()
                      ? Tr("No files with equal content were found.")
                      : Text("Groups of equal files: %0:s, %1:s in extra copies",
                             {LocalNumber(static_cast<std::int64_t>(FReport->Groups.size())),
                              LocalSize(wasted)});
    // Files dropped from the comparison because they changed or could not be read are only counted
    // here, not listed.
    const auto leftOut = FReport->Changed + FReport->Unreadable;
    if (leftOut > 0) {
        status +=
            QStringLiteral(" ") + Text("(files left out as they changed or could not be read: %s)",
                                       {LocalNumber(leftOut)});
    }
    txtStatus->setText(status);
    ShowGroups();
}

// Rebuilds the tree from FReport with its signals blocked, so itemChanged fires no ShowMarked per
// item. FInBin gets the same group-and-copy shape, so its indexes match the tree rows.
void TfmDuplicates::ShowGroups() {
    const QSignalBlocker blocker(tvGroups);
    tvGroups->clear();
    const auto& groups = FReport->Groups;
    FInBin.assign(groups.size(), {});
    for (std::size_t group = 0; group < groups.size(); ++group) {
        const auto& found = groups[group];
        auto* groupItem = new QTreeWidgetItem(tvGroups);
        // Group rows are enabled but not selectable or checkable; only copy rows carry ticks.
        groupItem->setFlags(Qt::ItemIsEnabled);
        groupItem->setText(colFile,
                           Text("%0:s copies of %1:s, %2:s in extra copies",
                                {LocalNumber(static_cast<std::int64_t>(found.Copies.size())),
                                 LocalSize(found.Length), LocalSize(found.Wasted())}));
        groupItem->setFirstColumnSpanned(true);
        auto font = groupItem->font(colFile);
        font.setBold(true);
        groupItem->setFont(colFile, font);
        FInBin[group].assign(found.Copies.size(), false);
        for (std::size_t copy = 0; copy < found.Copies.size(); ++copy) {
            const auto& path = found.Copies[copy].Path;
            auto* item = new QTreeWidgetItem(groupItem);
            item->setText(colFile, QString::fromStdString(TResultsModel::ItemName(path)));
            item->setText(colFolder, FolderOf(path));
            item->setText(colSize, QString::fromStdString(LocalSize(found.Length)));
            item->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
            item->setText(colModified, DateText(found.Copies[copy].State));
            item->setToolTip(colFile, QString::fromStdString(TResultsModel::ItemPath(path)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(colFile, Qt::Unchecked);
            // Copies the bin already holds show ticked and disabled. They count as going when
            // AddToBin checks that one copy of each group stays.
            if (FBin.Holds && FBin.Holds(path)) {
                FInBin[group][copy] = true;
                item->setCheckState(colFile, Qt::Checked);
                item->setFlags(Qt::NoItemFlags);
                item->setToolTip(colFile, Tr("In the bin"));
            }
        }
    }
    tvGroups->expandAll();
    for (const auto column : {colSize, colModified}) {
        tvGroups->resizeColumnToContents(column);
    }
    // The file column gets a third of the tree's current width; the folder column stretches over
    // the rest.
    tvGroups->setColumnWidth(colFile, tvGroups->width() / 3);
    const bool any = !groups.empty();
    for (auto* button : {btnKeepOldest, btnKeepNewest, btnKeepInFolder, btnAddToBin}) {
        button->setEnabled(any);
    }
    ShowMarked();
}

// Groups are top-level rows and copies are their children, in the report's order, so report
// indexes address tree rows directly.
QTreeWidgetItem* TfmDuplicates::CopyItem(int group, int copy) const {
    return tvGroups->topLevelItem(group)->child(copy);
}

// Reads the ticks straight from the tree, so copies already in the bin appear as marked.
TCopyMarks TfmDuplicates::Marks() const {
    TCopyMarks marks(static_cast<std::size_t>(tvGroups->topLevelItemCount()));
    for (int group = 0; group < tvGroups->topLevelItemCount(); ++group) {
        const auto* groupItem = tvGroups->topLevelItem(group);
        for (int copy = 0; copy < groupItem->childCount(); ++copy) {
            marks[static_cast<std::size_t>(group)].push_back(
                groupItem->child(copy)->checkState(colFile) == Qt::Checked);
        }
    }
    return marks;
}

// Leaves copies in the bin alone, so a rule never unticks a file already handed over. It expects
// marks in the tree's group-and-copy shape, as MarkCopies over the same groups gives.
void TfmDuplicates::ApplyMarks(const TCopyMarks& marks) {
    {
        const QSignalBlocker blocker(tvGroups);
        for (std::size_t group = 0; group < marks.size(); ++group) {
            for (std::size_t copy = 0; copy < marks[group].size(); ++copy) {
                if (!FInBin[group][copy]) {
                    CopyItem(static_cast<int>(group), static_cast<int>(copy))
                        ->setCheckState(colFile, marks[group][copy] ? Qt::Checked : Qt::Unchecked);
                }
            }
        }
    }
    ShowMarked();
}

void TfmDuplicates::MarkRule(TKeepRule rule) {
    if (FReport) {
        ApplyMarks(MarkCopies(FReport->Groups, rule));
    }
}

// Starts the chooser at the searched folder. An empty answer means the user gave none, and the
// marks stay as they are.
void TfmDuplicates::KeepInFolder() {
    if (!FReport) {
        return;
    }
    const auto folder = FChooseFolder(FFolder);
    if (!folder.empty()) {
        ApplyMarks(MarkCopies(FReport->Groups, TKeepRule::InFolder, folder));
    }
}

// Counts only ticked copies not yet in the bin, each at its group's length. For example, two
// ticked copies of a 4 MB group, one already in the bin, show 1 copy and 4 MB.
void TfmDuplicates::ShowMarked() {
    txtRefusal->hide();
    if (!FReport) {
        return;
    }
    const auto marks = Marks();
    std::int64_t copies = 0;
    std::int64_t bytes = 0;
    for (std::size_t group = 0; group < marks.size(); ++group) {
        for (std::size_t copy = 0; copy < marks[group].size(); ++copy) {
            if (marks[group][copy] && !FInBin[group][copy]) {
                ++copies;
                bytes += FReport->Groups[group].Length;
            }
        }
    }
    txtMarked->setText(Text("Copies marked: %0:s (%1:s)", {LocalNumber(copies), LocalSize(bytes)}));
}

// Refuses as a whole, adding nothing, when any group would lose every copy. Otherwise it hands
// each newly ticked copy to the bin with its group's length.
void TfmDuplicates::AddToBin() {
    if (!FReport) {
        return;
    }
    const auto& groups = FReport->Groups;
    // Copies in the bin stay ticked, so the marks count them as going.
    const auto marks = Marks();
    if (!KeepsACopyOfEach(groups, marks)) {
        txtRefusal->setText(Tr("Nothing was added: the marks take every copy of a file. Leave at "
                               "least one copy of each group unmarked."));
        txtRefusal->show();
        return;
    }
    {
        const QSignalBlocker blocker(tvGroups);
        for (std::size_t group = 0; group < groups.size(); ++group) {
            for (std::size_t copy = 0; copy < groups[group].Copies.size(); ++copy) {
                // Unticked copies stay, and copies already in the bin are not handed over twice.
                if (!marks[group][copy] || FInBin[group][copy]) {
                    continue;
                }
                const auto& path = groups[group].Copies[copy].Path;
                FBin.Add(path, groups[group].Length);
                // The bin turns away what it may not delete (a path outside its scan).
                if (FBin.Holds && !FBin.Holds(path)) {
                    continue;
                }
                FInBin[group][copy] = true;
                auto* item = CopyItem(static_cast<int>(group), static_cast<int>(copy));
                item->setCheckState(colFile, Qt::Checked);
                item->setFlags(Qt::NoItemFlags);
                item->setToolTip(colFile, Tr("In the bin"));
            }
        }
    }
    ShowMarked();
}

} // namespace korvane

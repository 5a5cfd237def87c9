/*
 * Builds a frameless modal dialog that holds two bodies in one window. The confirmation body lists
 * every collected path with a message, a note and a checkbox. The progress body shows total,
 * deleted and error counters. SetFormMode switches between confirming, deleting and completed: it
 * shows the matching widgets and buttons, fixes the height and recenters the dialog over its owner
 * window. Either delete button starts a TItemDeleter once, and a 100 ms timer then polls it for
 * progress until it reports its final counters. The dialog ends only through done, which accepts
 * mrClose while confirming and mrContinue once completed; every other way out is swallowed.
 */
#include "gui/results/DeleteDialog.h"

#include "common/NumberFormat.h"
#include "gui/base/AppColors.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/LinkText.h"
#include "gui/base/TranslationSupport.h"
#include "scan/ResultsModel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane {

namespace {

// Pixel sizes. SetFormMode adds kConfirmExtraHeight to the measured message, note and list
// heights. The deleting and completed heights are used as they stand.
constexpr int kClientWidth = 531;
constexpr int kMessageWidth = 340;
constexpr int kConfirmExtraHeight = 181;
// The list of what will be deleted shows this many paths at most; more scroll.
constexpr int kShownItemRows = 5;
constexpr int kDeletingHeight = 246;
constexpr int kCompletedHeight = 326;

// The object name lets the dialog's style sheet pick out each label.
QLabel* MakeLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Builds the widgets of every mode up front, and SetFormMode later only shows or hides them.
// FItems is filled first, so the path list here and the deleter later both read the dialog's own
// member.
TfmDeleteDialog::TfmDeleteDialog(std::vector<TCollectedItem> items, std::int64_t totalSize,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), FItems(std::move(items)) {
    setModal(true);
    SetStyleSheet(this, TStyleSheet::ssDeleteDialog);
    setFixedWidth(kClientWidth);

    BordersRect = new QWidget(this);
    BordersRect->setObjectName(QStringLiteral("BordersRect"));
    // Lets this plain QWidget paint the background and border that the style sheet gives it.
    BordersRect->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(BordersRect);

    btnClose = new QPushButton(QStringLiteral("X"), BordersRect);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setCursor(Qt::PointingHandCursor);
    // Keeps the close mark out of the keyboard focus chain.
    btnClose->setFocusPolicy(Qt::NoFocus);

    imgTrash = new QLabel(BordersRect);
    imgTrash->setPixmap(PictureIcon(QStringLiteral("waste-bin"), QSize(96, 96)).pixmap(96, 96));
    imgTrash->setFixedSize(110, 110);
    imgTrash->setAlignment(Qt::AlignCenter);

    ltMessage = new QWidget(BordersRect);
    txtMessage = MakeLabel("txtMessage", ltMessage);
    txtMessage->setWordWrap(true);
    txtMessage->setFixedWidth(kMessageWidth);
    txtNote = MakeLabel("txtNote", ltMessage);
    txtNote->setWordWrap(true);
    txtNote->setFixedWidth(kMessageWidth);
    // Every path that will go, so that nothing collected by surprise can hide behind a total.
    lbItems = new QListWidget(ltMessage);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->setFixedWidth(kMessageWidth);
    // The list is for reading only. Middle elision keeps both the drive end and the name end of a
    // long path in sight, and the tooltip holds the full path.
    lbItems->setSelectionMode(QAbstractItemView::NoSelection);
    lbItems->setTextElideMode(Qt::ElideMiddle);
    lbItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto& item : FItems) {
        const auto path = QString::fromStdString(TResultsModel::ItemPath(item.Path));
        auto* row = new QListWidgetItem(path, lbItems);
        row->setToolTip(path);
    }
    chkConfirm = new QCheckBox(ltMessage);
    chkConfirm->setObjectName(QStringLiteral("chkConfirm"));
    auto* messageLayout = new QVBoxLayout(ltMessage);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->addWidget(txtMessage);
    messageLayout->addWidget(lbItems);
    messageLayout->addWidget(txtNote);
    messageLayout->addWidget(chkConfirm);
    messageLayout->addStretch();

    ltProgress = new QWidget(BordersRect);
    txtOperation = MakeLabel("txtOperation", ltProgress);
    auto* gplStats = new QGridLayout();
    txtTotal = MakeLabel("txtTotal", ltProgress);
    txtTotalValue = MakeLabel("txtTotalValue", ltProgress);
    txtDeleted = MakeLabel("txtDeleted", ltProgress);
    txtDeletedValue = MakeLabel("txtDeletedValue", ltProgress);
    txtErrors = MakeLabel("txtErrors", ltProgress);
    txtErrorsValue = MakeLabel("txtErrorsValue", ltProgress);
    // The three counter rows share one loop: the caption goes in column 0, and the value starts at
    // "0", right-aligned, in column 1.
    const std::pair<QLabel*, QLabel*> rows[] = {
        {txtTotal, txtTotalValue}, {txtDeleted, txtDeletedValue}, {txtErrors, txtErrorsValue}};
    int row = 0;
    for (const auto& [caption, value] : rows) {
        value->setText(QStringLiteral("0"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gplStats->addWidget(caption, row, 0);
        gplStats->addWidget(value, row, 1);
        ++row;
    }
    auto* progressLayout = new QVBoxLayout(ltProgress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(txtOperation);
    progressLayout->addLayout(gplStats);
    progressLayout->addStretch();

    btnCancel = new QPushButton(BordersRect);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setCursor(Qt::PointingHandCursor);
    btnDelete = new QPushButton(BordersRect);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // Enabled only by chkConfirmChange, once the confirmation box is ticked.
    btnDelete->setEnabled(false);
    // Enter moves to the trash, which can be undone, even while another button has the focus.
    btnCancel->setAutoDefault(false);
    btnDelete->setAutoDefault(false);
    btnTrash = new QPushButton(BordersRect);
    btnTrash->setObjectName(QStringLiteral("btnTrash"));
    btnTrash->setCursor(Qt::PointingHandCursor);
    btnTrash->setDefault(true);
    btnRescan = new QPushButton(BordersRect);
    btnRescan->setObjectName(QStringLiteral("btnRescan"));
    btnRescan->hide();
    AniIndicator = new QProgressBar(BordersRect);
    // A 0..0 range turns the bar into a busy indicator with no percentage; SetFormMode shows it
    // only while deleting.
    AniIndicator->setRange(0, 0);
    AniIndicator->setTextVisible(false);
    AniIndicator->setFixedSize(160, 8);
    AniIndicator->hide();
    txtViewLog = new TLinkText(BordersRect);
    txtViewLog->setObjectName(QStringLiteral("txtViewLog"));
    txtViewLog->hide();

    auto* body = new QVBoxLayout(BordersRect);
    body->setContentsMargins(14, 6, 14, 14);
    auto* top = new QHBoxLayout();
    top->addStretch();
    top->addWidget(btnClose);
    body->addLayout(top);
    auto* middle = new QHBoxLayout();
    middle->addWidget(imgTrash, 0, Qt::AlignTop);
    middle->addWidget(ltMessage, 1);
    middle->addWidget(ltProgress, 1);
    body->addLayout(middle, 1);
    auto* ltButton = new QHBoxLayout();
    ltButton->addWidget(AniIndicator, 0, Qt::AlignVCenter);
    ltButton->addWidget(txtViewLog, 0, Qt::AlignVCenter);
    ltButton->addStretch();
    ltButton->addWidget(btnCancel);
    ltButton->addWidget(btnDelete);
    ltButton->addWidget(btnTrash);
    ltButton->addWidget(btnRescan);
    body->addLayout(ltButton);

    // The size is put in place of "%s" after translation, so each translated text must keep that
    // placeholder.
    txtMessage->setText(
        Tr("Do you want to move all collected items to the trash or delete them permanently?") +
        QStringLiteral("\n") +
        Tr("Deleting them permanently will free up to %s of your disk space.")
            .replace(QStringLiteral("%s"), QString::fromStdString(LocalSize(totalSize))));
    btnDelete->setText(Tr("Delete permanently"));
    // Each button is its text's advance plus 40 px; a label 100 px wide gives a 140 px button. It
    // is measured after setText, so the translated text sets the width.
    btnDelete->setFixedWidth(btnDelete->fontMetrics().horizontalAdvance(btnDelete->text()) + 40);
    btnTrash->setText(Tr("Move to Trash"));
    btnTrash->setFixedWidth(btnTrash->fontMetrics().horizontalAdvance(btnTrash->text()) + 40);
    txtNote->setText(Tr("NOTE: A permanent deletion cannot be undone"));
    // Polishing first applies the style sheet's font before rows are measured. Each row is at
    // least one text line tall, and the count is clamped to 1..5. With 12 items, 20 px rows and a
    // 1 px frame, the height is 20*5+2+4 = 106 and the rest scrolls; an empty list still keeps one
    // row.
    lbItems->ensurePolished();
    const int rowHeight = std::max(lbItems->sizeHintForRow(0), lbItems->fontMetrics().height());
    lbItems->setFixedHeight(rowHeight * std::clamp(lbItems->count(), 1, kShownItemRows) +
                            2 * lbItems->frameWidth() + 4);
    chkConfirm->setText(Tr("I have read and understood the above"));
    btnCancel->setText(Tr("Cancel"));
    btnCancel->setFixedWidth(btnCancel->fontMetrics().horizontalAdvance(btnCancel->text()) + 40);
    btnRescan->setText(Tr("Rescan"));
    btnRescan->setFixedWidth(btnRescan->fontMetrics().horizontalAdvance(btnRescan->text()) + 40);
    txtErrors->setText(Tr("Errors"));
    txtViewLog->setFont(AppFont(TFontFace::ffInterface, 12.5));
    txtViewLog->SetText(Tr("View log"));
    txtViewLog->SetTextColor(QColor(colors::kLink));
    // The link range spans the whole text, so all of "View log" is clickable.
    txtViewLog->SetLinkRange(0, static_cast<int>(txtViewLog->Text().size()), QColor(colors::kLink));

    // Cancel and the close mark share btnCloseClick. "Move to Trash" starts at once, while a
    // permanent deletion goes through btnDeleteClick, which checks the box again.
    connect(chkConfirm, &QCheckBox::toggled, this, [this] { chkConfirmChange(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnTrash, &QPushButton::clicked, this, [this] { StartDeleting(TDeleteMode::ToTrash); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnRescan, &QPushButton::clicked, this, [this] { btnRescanClick(); });
    connect(txtViewLog, &TLinkText::LinkClick, this, [] { TAppDialog::OpenDayLog(); });
    // Created stopped; only StartDeleting starts it.
    FPollTimer = new QTimer(this);
    FPollTimer->setInterval(100);
    connect(FPollTimer, &QTimer::timeout, this, [this] { PollDeletion(); });

    // FFormMode starts as dmNone, so this first call passes SetFormMode's equality check and does
    // the initial layout.
    SetFormMode(dmConfirm);
}

TfmDeleteDialog::~TfmDeleteDialog() = default;

// The dialog lives on the stack and exec blocks until done accepts a result. done lets it end only
// before a deleter exists or after the deleter reported its final counters, so the owned deleter
// is destroyed here only in one of those two states.
int TfmDeleteDialog::ShowDeleteDialog(std::int64_t totalSize, std::vector<TCollectedItem> items,
                                      QWidget* parent) {
    TfmDeleteDialog dialog(std::move(items), totalSize, parent);
    return dialog.exec();
}

void TfmDeleteDialog::SetFormMode(TFormMode mode) {
    // A repeated mode changes nothing, so nothing is laid out or recentered again.
    if (mode == FFormMode) {
        return;
    }
    FFormMode = mode;
    btnClose->setVisible(mode == dmConfirm);
    imgTrash->show();
    ltMessage->setVisible(mode == dmConfirm);
    ltProgress->setVisible(mode != dmConfirm);
    btnCancel->setVisible(mode == dmConfirm);
    btnDelete->setVisible(mode == dmConfirm);
    btnTrash->setVisible(mode == dmConfirm);
    btnRescan->setVisible(mode == dmCompleted);
    AniIndicator->setVisible(mode == dmDeleting);
    txtViewLog->setVisible(mode == dmCompleted);
    // Confirming takes the wrapped message and note heights at 340 px, plus the list's fixed
    // height, plus 181. The deleting mode keeps the default height, and completion has its own
    // fixed height.
    int height = kDeletingHeight;
    switch (mode) {
    case dmConfirm:
        height = static_cast<int>(std::lround(txtMessage->heightForWidth(kMessageWidth) +
                                              txtNote->heightForWidth(kMessageWidth) +
                                              lbItems->height() + kConfirmExtraHeight));
        break;
    case dmDeleting: {
        // The captions follow FMode, which StartDeleting sets before it calls this, so that order
        // matters.
        const bool trash = FMode == TDeleteMode::ToTrash;
        txtOperation->setText(trash ? Tr("Moving to the trash ...") : Tr("Deleting files ..."));
        // To the trash each item counts once, since it moves whole.
        txtTotal->setText(trash ? Tr("Total items") : Tr("Total files"));
        txtDeleted->setText(trash ? Tr("Moved to the trash") : Tr("Deleted successfully"));
        break;
    }
    case dmCompleted:
        txtOperation->setText(Tr("Operation completed"));
        height = kCompletedHeight;
        break;
    case dmNone:
        break;
    }
    setFixedHeight(height);
    // Recentering after every height change keeps the dialog centered as it grows or shrinks.
    CenterOnMainWindow();
}

void TfmDeleteDialog::CenterOnMainWindow() {
    // Centers on the parent's top-level window and stays where Qt put it if there is no parent. An
    // owner at (100,50), 1000x700 in size, and a 531x326 dialog give (100+234, 50+187) =
    // (334,237); the division rounds down.
    const auto* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner == nullptr) {
        return;
    }
    const auto frame = owner->geometry();
    move(frame.left() + (frame.width() - width()) / 2,
         frame.top() + (frame.height() - height()) / 2);
}

void TfmDeleteDialog::chkConfirmChange() {
    btnDelete->setEnabled(chkConfirm->isChecked());
}

// Checks the box again even though the button is disabled without it.
void TfmDeleteDialog::btnDeleteClick() {
    if (chkConfirm->isChecked()) {
        StartDeleting(TDeleteMode::Permanently);
    }
}

void TfmDeleteDialog::StartDeleting(TDeleteMode mode) {
    // FDeleter is never reset, so within one dialog a second click or key can never start a second
    // run, even after the first has finished.
    if (FDeleter) {
        return;
    }
    FMode = mode;
    SetFormMode(dmDeleting);
    // The order is: mode first, then the progress body, then the worker over the dialog's items,
    // and then the timer.
    FDeleter = std::make_unique<TItemDeleter>(FItems, TItemDeleter::TMissingItems::Skipped, mode);
    FDeleter->Start();
    FPollTimer->start();
}

// On each tick, Finished yields counters only once the worker is done. Stopping the timer first
// ends all further polling; until then the intermediate progress is shown.
void TfmDeleteDialog::PollDeletion() {
    if (const auto counters = FDeleter->Finished()) {
        FPollTimer->stop();
        DeletionFinished(*counters);
    } else {
        UpdateStats(FDeleter->Progress());
    }
}

// Stored so that Counters() reports the latest figures, including the final ones.
void TfmDeleteDialog::UpdateStats(const TDeleteCounters& counters) {
    FCounters = counters;
    txtTotalValue->setText(QString::fromStdString(LocalNumber(counters.Total)));
    txtDeletedValue->setText(QString::fromStdString(LocalNumber(counters.Success)));
    txtErrorsValue->setText(QString::fromStdString(LocalNumber(counters.Errors)));
    // Red is kept for failures, so that a clean run does not read as one with errors.
    const bool failed = counters.Errors > 0;
    // The style sheet styles the value by its dynamic "failed" property. Qt does not restyle a
    // widget when such a property changes, so unpolish and polish apply the new look. This is done
    // only when the flag flips, not on every 100 ms tick.
    if (txtErrorsValue->property("failed").toBool() != failed) {
        txtErrorsValue->setProperty("failed", failed);
        txtErrorsValue->style()->unpolish(txtErrorsValue);
        txtErrorsValue->style()->polish(txtErrorsValue);
    }
}

void TfmDeleteDialog::DeletionFinished(const TDeleteCounters& counters) {
    UpdateStats(counters);
    SetFormMode(dmCompleted);
}

// Acts only while confirming; while deleting or completed it does nothing.
void TfmDeleteDialog::btnCloseClick() {
    if (FFormMode == dmConfirm) {
        done(mrClose);
    }
}

void TfmDeleteDialog::btnRescanClick() {
    done(mrContinue);
}

// Every way of ending the dialog passes through this gate. Only two pairs pass: mrClose while
// confirming and mrContinue once completed. Any other result, such as a plain accept, is dropped.
void TfmDeleteDialog::done(int result) {
    const bool allowed = (result == mrClose && FFormMode == dmConfirm) ||
                         (result == mrContinue && FFormMode == dmCompleted);
    if (allowed) {
        QDialog::done(result);
    }
}

// Escape follows the same rule as Cancel.
void TfmDeleteDialog::reject() {
    btnCloseClick();
}

// Window close requests, such as a system close key, are always refused; only done can end the
// dialog.
void TfmDeleteDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

} // namespace korvane

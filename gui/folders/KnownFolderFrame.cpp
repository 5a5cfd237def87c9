/*
 * Shows one standard folder as a shadowed card with its icon, two caption and value lines, and a
 * Change button. Change asks the picker for a new place and a contents choice, then relocates. On
 * Windows the redirect runs on the calling thread. Elsewhere it runs on a worker thread while a
 * 100 ms timer polls a flag. Both paths end in RelocationDone, which restores the button, reports
 * the outcome and, on success, stores and shows the new path. Relayout positions everything from
 * the current size and caption widths, and it runs after every change to text or size.
 */
#include "gui/folders/KnownFolderFrame.h"

#include "gui/base/AppDialog.h"
#include "gui/base/AppFonts.h"
#include "gui/base/DriveIcons.h"
#include "gui/base/PathText.h"
#include "gui/base/TranslationSupport.h"
#include "gui/base/TweaksPageParts.h"
#include "gui/folders/FolderPicker.h"

#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace korvane {

namespace {

constexpr int kRowHeight = 72;
constexpr int kIconSize = 48;
constexpr int kCaptionX = 65;
constexpr int kNameY = 12;
constexpr int kLocationY = 31;
constexpr int kButtonHeight = 26;

// On Windows the definition's icon comes from the platform loader; elsewhere its name is looked up
// in the icon theme. An empty name or a failed lookup falls back to the stock folder icon at 48
// pixels.
QPixmap FolderIcon(const TKnownFolderDef& definition) {
    if (!definition.Icon.empty()) {
#ifdef _WIN32
        if (const auto image = platform::LoadFolderIcon(definition.Icon)) {
            const QImage picture(reinterpret_cast<const uchar*>(image->Argb.data()), image->Width,
                                 image->Height, QImage::Format_ARGB32);
            // copy() gives the pixmap its own pixels, because a QImage built on a data pointer
            // only borrows the loader's buffer, and that buffer goes away with image.
            return QPixmap::fromImage(picture.copy());
        }
#else
        const auto themed = QIcon::fromTheme(QString::fromStdString(definition.Icon));
        if (!themed.isNull()) {
            return themed.pixmap(kIconSize, kIconSize);
        }
#endif
    }
    return GetStockFolderIcon().pixmap(kIconSize, kIconSize);
}

// Captions and values are 19-pixel labels at x 65, in the interface font at size 13; Relayout
// later moves each value label after its caption.
QLabel* MakeText(const char* name, QWidget* parent, int y) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(AppFont(TFontFace::ffInterface, 13));
    label->move(kCaptionX, y);
    label->setFixedHeight(19);
    return label;
}

} // namespace

TKnownFolderServices TKnownFolderServices::System() {
    TKnownFolderServices services;
    // Only PickFolder is set here; ListFolders and Redirect keep the defaults given in the struct.
    services.PickFolder = PickNewFolderLocation;
    return services;
}

TfrKnownFolderFrame::TfrKnownFolderFrame(TKnownFolderServices services, QWidget* owner)
    : QWidget(owner), FServices(std::move(services)) {
    setFixedHeight(kRowHeight);
    setMinimumWidth(400);
    rcContent = new QWidget(this);
    rcContent->setObjectName(QStringLiteral("rcContent"));
    rcContent->setAttribute(Qt::WA_StyledBackground);
    auto* shadow = new QGraphicsDropShadowEffect(rcContent);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 140));
    rcContent->setGraphicsEffect(shadow);

    FolderImage = new QLabel(rcContent);
    FolderImage->setObjectName(QStringLiteral("FolderImage"));
    FolderImage->setGeometry(10, 7, kIconSize, kIconSize);
    txtFolderName = MakeText("txtFolderName", rcContent, kNameY);
    txtDisplayName = MakeText("txtDisplayName", rcContent, kNameY);
    txtCurrentLocation = MakeText("txtCurrentLocation", rcContent, kLocationY);
    txtCurrent = MakeText("txtCurrent", rcContent, kLocationY);
    btnChange = new QPushButton(rcContent);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->setFont(AppFont(TFontFace::ffInterface, 15));
    btnChange->setFixedHeight(kButtonHeight);
    btnChange->setCursor(Qt::PointingHandCursor);
    pbMoving = new QProgressBar(rcContent);
    pbMoving->setObjectName(QStringLiteral("pbMoving"));
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    pbMoving->setRange(0, 0);
    pbMoving->setTextVisible(false);
    pbMoving->hide();
    FMovePoll = new QTimer(this);
    FMovePoll->setInterval(100);
    // Only a relocation off Windows starts this timer, and PollMove stops it once the result is
    // read.
    connect(FMovePoll, &QTimer::timeout, this, [this] { PollMove(); });
    connect(btnChange, &QPushButton::clicked, this, &TfrKnownFolderFrame::btnChangeClick);
}

void TfrKnownFolderFrame::SetFolderInfo(const TKnownFolderInfo& info) {
    FFolderInfo = info;
    FolderImage->setPixmap(FolderIcon(info.Definition));
    txtDisplayName->setText(DisplayText());
    txtCurrent->setToolTip(TextFromPath(FFolderInfo.CurrentPath));
    Relayout();
}

QString TfrKnownFolderFrame::DisplayText() const {
    if (!FFolderInfo.DisplayName.empty()) {
        return Tr(FFolderInfo.DisplayName);
    }
    // Without a display name, the row shows the last component of the current path.
    return TextFromPath(FFolderInfo.CurrentPath.filename());
}

int TfrKnownFolderFrame::CaptionWidth() const {
    return std::max(TextWidth(txtFolderName, Tr("Folder Name:")),
                    TextWidth(txtFolderName, Tr("Current Location:"))) +
           10;
}

void TfrKnownFolderFrame::UpdateTranslation(int captionWidth) {
    txtFolderName->setText(Tr("Folder Name:"));
    txtFolderName->setFixedWidth(captionWidth);
    txtCurrentLocation->setText(Tr("Current Location:"));
    txtCurrentLocation->setFixedWidth(captionWidth);
    txtDisplayName->setText(DisplayText());
    btnChange->setText(Tr("Change"));
    // The button is its text width plus 30 pixels of padding.
    btnChange->setFixedWidth(TextWidth(btnChange, btnChange->text()) + 30);
    Relayout();
}

void TfrKnownFolderFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void TfrKnownFolderFrame::Relayout() {
    // The card keeps 10 pixels at the sides and 5 at the top and bottom, which leaves room for its
    // shadow.
    rcContent->setGeometry(rect().adjusted(10, 5, -10, -5));
    const int width = rcContent->width();
    // The button sits 20 pixels from the card's right edge, centred vertically.
    btnChange->move(width - btnChange->width() - 20, (rcContent->height() - kButtonHeight) / 2);
    pbMoving->setGeometry(btnChange->geometry());
    txtDisplayName->move(txtFolderName->x() + txtFolderName->width(), kNameY);
    txtCurrent->move(txtCurrentLocation->x() + txtCurrentLocation->width(), kLocationY);
    // Value labels end 20 pixels before the button; the max keeps a narrow row from giving them a
    // negative width.
    txtDisplayName->setFixedWidth(std::max(0, btnChange->x() - txtDisplayName->x() - 20));
    txtCurrent->setFixedWidth(std::max(0, btnChange->x() - txtCurrent->x() - 20));
    // The path is elided to the label's width on each relayout, so the full path is shown only in
    // the tool tip.
    txtCurrent->setText(txtCurrent->fontMetrics().elidedText(TextFromPath(FFolderInfo.CurrentPath),
                                                             Qt::ElideRight, txtCurrent->width()));
}

void TfrKnownFolderFrame::btnChangeClick() {
    // A click while a move runs, or with no picker, does nothing.
    if (!FServices.PickFolder || Moving()) {
        return;
    }
    // The picker starts from the last confirmed choice; on a cancel FSelectedOption stays as it
    // was.
    unsigned option = FSelectedOption;
    const auto folder = FServices.PickFolder(DisplayText(), option, window());
    if (!folder) {
        return;
    }
    FSelectedOption = option;
    Relocate(*folder);
}

// Windows moves the contents itself, with a progress window of its own on this thread. Elsewhere
// a move may copy gigabytes from one file system to another: it runs on a thread of its own while
// the row shows a busy bar, and this thread polls for its outcome.
void TfrKnownFolderFrame::Relocate(const std::filesystem::path& folder) {
    if (Moving()) {
        return;
    }
    // Contents move only on an explicit move choice; keep and 0 both leave them in place.
    const bool moveContents = FSelectedOption == coMove;
#ifdef _WIN32
    void* parentWindow = reinterpret_cast<void*>(window()->winId());
    RelocationDone(FServices.Redirect(FFolderInfo, folder, moveContents, parentWindow), folder);
#else
    btnChange->hide();
    pbMoving->setGeometry(btnChange->geometry());
    pbMoving->show();
    FMoveTarget = folder;
    FMove = std::thread(
        [this, redirect = FServices.Redirect, info = FFolderInfo, folder, moveContents] {
            FMoveResult = redirect(info, folder, moveContents, nullptr);
            FMoveDone.store(true, std::memory_order_release);
        });
    FMovePoll->start();
#endif
}

void TfrKnownFolderFrame::PollMove() {
    // The acquire pairs with the worker's release, so FMoveResult is complete once the flag reads
    // true.
    if (!FMoveDone.load(std::memory_order_acquire)) {
        return;
    }
    FMovePoll->stop();
    // The worker has already set the flag, so the join returns promptly, and afterwards Moving is
    // false again.
    FMove.join();
    // The flag is reset so the next move's poll waits for that move's own result.
    FMoveDone.store(false, std::memory_order_relaxed);
    RelocationDone(FMoveResult, FMoveTarget);
}

void TfrKnownFolderFrame::RelocationDone(const platform::TRedirectResult& result,
                                         const std::filesystem::path& folder) {
    pbMoving->hide();
    btnChange->show();
    // On failure the stored path and the shown location stay as they were.
    if (!result.Success) {
        TAppDialog::ShowMsgDialog(mtError, RedirectFailureText(result), {"OK"}, 1, false);
        return;
    }
    // Both copies of the path change, so the next Redirect call receives the folder's new
    // location.
    FFolderInfo.CurrentPath = folder;
    FFolderInfo.Definition.CurrentPath = folder;
    txtCurrent->setToolTip(TextFromPath(folder));
    Relayout();
    if (result.Details.empty()) {
        TAppDialog::ShowMsgDialog(mtInformation, "Operation completed successfully", {"OK"}, 1,
                                  false);
        return;
    }
    // What moved, and what could not be kept on the way, said beneath the outcome.
    std::string details;
    // Joins the detail lines with newlines, with none before the first line or after the last.
    for (const auto& line : result.Details) {
        details += (details.empty() ? "" : "\n") + line;
    }
    TAppDialogCheckState check = TAppDialogCheckState::dcsHidden;
    TAppDialog::ShowDialogEx(mtInformation, "Operation completed successfully", details, {"OK"}, 1,
                             {}, check, false);
}

TfrKnownFolderFrame::~TfrKnownFolderFrame() {
    // Destruction waits for a running move, because the worker writes into this object's members.
    if (FMove.joinable()) {
        FMove.join();
    }
}

} // namespace korvane

/*
 * Builds and runs the program's message box. The constructor lays out three strips (the header
 * with the logo and X, the body with the icon column, the message and the check strip, then the
 * button row) and creates the caller's buttons so that each ends the dialog with its number from
 * 1. The header and body stay in English until showEvent, where FormShow translates them, fixes
 * the size from the wrapped text and the icon, and centres the dialog on the main window.
 * ShowDialogEx runs a dialog through ExecFaded and then reads back the check box; the other static
 * helpers report their failures through ShowMsgDialog.
 */
#include "gui/base/AppDialog.h"

#include "common/AppLog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/LinkText.h"
#include "gui/base/ModalWindows.h"
#include "gui/base/TranslationSupport.h"
#include "platform/ShellActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace korvane {

namespace {

// Both the layout of the strips and FormShow's height sum use these sizes, so the two stay in
// step.
constexpr int kMinWidth = 485;
constexpr int kHeaderHeight = 40;
constexpr int kButtonRowHeight = 50;
constexpr int kIconColumnWidth = 146;
constexpr int kIconSize = 96;
constexpr int kCheckStripHeight = 24;
constexpr int kMessagePaddingLeft = 5;
constexpr int kMessagePaddingRight = 10;

// Indexed by the TMsgDlgType value from 0 to 4; mtCustom shares the Info picture.
constexpr std::array<const char*, 5> kKindPictures{"Warning", "Error", "Info", "Confirm", "Info"};

// The height the label's text needs when wrapped to width. A hidden or empty label counts as 0, so
// an absent header adds nothing to the dialog's height.
int WrappedTextHeight(const QLabel* label, int width) {
    if (label->isHidden() || label->text().isEmpty()) {
        return 0;
    }
    // A height of INT_MAX leaves the rectangle unbounded, so it grows to hold every wrapped line.
    return label->fontMetrics()
        .boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, label->text())
        .height();
}

} // namespace

// Frameless, so the header strip and its X stand in for the title bar. Button captions and the
// check text are translated here; the header and body are translated only when the dialog is
// shown.
TAppDialog::TAppDialog(int dlgType, const std::string& header, const std::string& text,
                       const std::vector<std::string>& buttons, int defBtn,
                       const std::string& checkText, TAppDialogCheckState checkState, bool viewLog,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AppDialog"));
    setModal(true);
    SetStyleSheet(this, TStyleSheet::ssAppDialog);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    auto* rectHeader = new QWidget(this);
    rectHeader->setObjectName(QStringLiteral("rectHeader"));
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground; without it
    // the strip colours from ssAppDialog would not show.
    rectHeader->setAttribute(Qt::WA_StyledBackground);
    rectHeader->setFixedHeight(kHeaderHeight);
    auto* headerLayout = new QHBoxLayout(rectHeader);
    headerLayout->setContentsMargins(10, 0, 8, 0);
    auto* imgPopupHeader = new QLabel(rectHeader);
    QPixmap logo;
    LoadBitmapFromResource(logo, "LogoHeader", QSize(159, 20));
    imgPopupHeader->setPixmap(logo);
    headerLayout->addWidget(imgPopupHeader);
    headerLayout->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("X"), rectHeader);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFont(AppFont(TFontFace::ffInterface, 14));
    btnClose->setFixedSize(28, 28);
    btnClose->setCursor(Qt::PointingHandCursor);
    // Clicking the X must not take keyboard focus away from the default button.
    btnClose->setFocusPolicy(Qt::NoFocus);
    connect(btnClose, &QPushButton::clicked, this, &TAppDialog::btnCloseClick);
    headerLayout->addWidget(btnClose);
    formLayout->addWidget(rectHeader);

    auto* rectBody = new QWidget(this);
    rectBody->setObjectName(QStringLiteral("rectBody"));
    rectBody->setAttribute(Qt::WA_StyledBackground);
    auto* bodyLayout = new QVBoxLayout(rectBody);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setSpacing(0);
    auto* ltIcon = new QWidget(rectBody);
    ltIcon->setFixedWidth(kIconColumnWidth);
    imgSign = new QLabel(ltIcon);
    // Placed by geometry rather than by a layout, 24 pixels in from the column's corner; the
    // column's fixed 146 pixels leave room for the 96-pixel icon.
    imgSign->setGeometry(24, 24, kIconSize, kIconSize);
    imgSign->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A type outside 0..4 gets no icon, but the icon column keeps its width.
    if (dlgType >= mtWarning && dlgType <= mtCustom) {
        QPixmap icon;
        LoadBitmapFromResource(icon, kKindPictures[static_cast<std::size_t>(dlgType)],
                               QSize(kIconSize, kIconSize));
        imgSign->setPixmap(icon);
    } else {
        imgSign->hide();
    }
    bodyRow->addWidget(ltIcon);
    ltMessage = new QWidget(rectBody);
    auto* messageLayout = new QVBoxLayout(ltMessage);
    messageLayout->setContentsMargins(kMessagePaddingLeft, 10, kMessagePaddingRight, 0);
    messageLayout->setSpacing(5);
    txtHeader = new QLabel(ltMessage);
    txtHeader->setFont(AppFont(TFontFace::ffInterface, 16));
    SetTextColor(txtHeader, colors::kText);
    txtHeader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so markup characters in a message show as written.
    txtHeader->setTextFormat(Qt::PlainText);
    txtBody = new QLabel(ltMessage);
    txtBody->setFont(AppFont(TFontFace::ffInterface, 13));
    SetTextColor(txtBody, colors::kText);
    txtBody->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtBody->setTextFormat(Qt::PlainText);
    messageLayout->addWidget(txtHeader);
    messageLayout->addWidget(txtBody);
    messageLayout->addStretch(1);
    bodyRow->addWidget(ltMessage, 1);
    bodyLayout->addLayout(bodyRow, 1);

    ltCheckbox = new QWidget(rectBody);
    ltCheckbox->setFixedHeight(kCheckStripHeight);
    auto* checkLayout = new QHBoxLayout(ltCheckbox);
    checkLayout->setContentsMargins(10, 0, 10, 0);
    chkCheckBox = new QCheckBox(Tr(checkText), ltCheckbox);
    chkCheckBox->setFont(AppFont(TFontFace::ffInterface, 11.5));
    chkCheckBox->setChecked(checkState == TAppDialogCheckState::dcsChecked);
    checkLayout->addWidget(chkCheckBox);
    // dcsHidden hides the whole strip. CheckState and FormShow later read that back through
    // isHidden.
    ltCheckbox->setVisible(checkState != TAppDialogCheckState::dcsHidden);
    bodyLayout->addWidget(ltCheckbox);
    formLayout->addWidget(rectBody, 1);

    auto* rectButtons = new QWidget(this);
    rectButtons->setObjectName(QStringLiteral("rectButtons"));
    rectButtons->setAttribute(Qt::WA_StyledBackground);
    rectButtons->setFixedHeight(kButtonRowHeight);
    auto* buttonRow = new QHBoxLayout(rectButtons);
    buttonRow->setContentsMargins(24, 10, 15, 10);
    buttonRow->setSpacing(0);
    txtViewLog = new TLinkText(rectButtons);
    txtViewLog->setFont(AppFont(TFontFace::ffInterface, 12.5));
    txtViewLog->SetText(Tr("View log"));
    txtViewLog->SetTextColor(QColor(colors::kLink));
    // The link spans the whole translated caption, so a click anywhere on it counts.
    txtViewLog->SetLinkRange(0, static_cast<int>(txtViewLog->Text().size()), QColor(colors::kLink));
    txtViewLog->setVisible(viewLog);
    connect(txtViewLog, &TLinkText::LinkClick, this, &TAppDialog::txtViewLogClick);
    buttonRow->addWidget(txtViewLog, 0, Qt::AlignVCenter);
    auto* ltButtons = new QHBoxLayout;
    ltButtons->setSpacing(0);
    ltButtons->addStretch(1);
    buttonRow->addLayout(ltButtons, 1);
    formLayout->addWidget(rectButtons);

    // Kept in English; FormShow translates them each time the dialog is shown.
    FHeader = header;
    FBody = text;

    // Made from the last caption to the first, each landing left of those already there, so
    // that the row reads in the callers' order.
    const QFontMetrics captionMetrics(chkCheckBox->font());
    // Sized first, so that buttons made from last to first can be stored at their own index and
    // Buttons() lists them left to right.
    FButtons.assign(buttons.size(), nullptr);
    // index-- > 0 visits size-1 down to 0; with no captions the body never runs.
    for (std::size_t index = buttons.size(); index-- > 0;) {
        const int number = static_cast<int>(index) + 1;
        auto* button = new QPushButton(Tr(buttons[index]), rectButtons);
        SetKvxButtonStyle(button);
        // The caption is measured in the check box's font, so the button draws in it too.
        button->setFont(chkCheckBox->font());
        SetStyleSheet(button, TStyleSheet::ssAppDialogButton);
        // The width is the caption plus 20, but at least 80: a 45-pixel caption gets 80 and a
        // 90-pixel one gets 110.
        button->setFixedWidth(std::max(80, captionMetrics.horizontalAdvance(button->text()) + 20));
        button->installEventFilter(this);
        // Button n ends the dialog with n, and ShowDialogEx returns that value.
        connect(button, &QPushButton::clicked, this, [this, number] { done(number); });
        // Position 0 holds the leading stretch. Inserting the button at 1 and then a 10-pixel
        // spacing at 1 puts the new button left of the buttons made before it. For captions A and
        // B: [stretch, spacing, B], then [stretch, spacing, A, spacing, B].
        ltButtons->insertWidget(1, button);
        ltButtons->insertSpacing(1, 10);
        // Only a defBtn from 1 to the number of captions matches; any other value leaves no
        // default.
        if (number == defBtn) {
            FDefBtn = button;
            button->setDefault(true);
            // Drawn pressed to mark the default. A mouse press on any button lets it up again
            // through eventFilter.
            button->setDown(true);
            button->setFocus();
        }
        FButtons[index] = button;
    }
}

// A hidden strip reports dcsHidden whatever the box holds; otherwise the tick decides.
TAppDialogCheckState TAppDialog::CheckState() const {
    if (ltCheckbox->isHidden()) {
        return TAppDialogCheckState::dcsHidden;
    }
    return chkCheckBox->isChecked() ? TAppDialogCheckState::dcsChecked
                                    : TAppDialogCheckState::dcsUnchecked;
}

// FormShow runs before the base handler, so size and position are set before the window appears.
void TAppDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TAppDialog::FormShow() {
    txtHeader->setText(Tr(FHeader));
    txtHeader->setVisible(!FHeader.empty());
    txtBody->setText(Tr(FBody));
    txtHeader->setWordWrap(true);
    txtBody->setWordWrap(true);

    // The form widens only for a long check caption: its width is the larger of 485 and the
    // caption plus 50.
    const int checkWidth = chkCheckBox->fontMetrics().horizontalAdvance(chkCheckBox->text());
    const int formWidth = std::max(kMinWidth, checkWidth + 50);
    // At 485 the labels wrap to 485 - 146 - 5 - 10 = 324 pixels.
    const int textWidth = formWidth - kIconColumnWidth - kMessagePaddingLeft - kMessagePaddingRight;
    const int checkHeight = ltCheckbox->isHidden() ? 0 : kCheckStripHeight;
    // The header (40) and button row (50), the wrapped texts, the check strip and 40 of margin,
    // but never less than the icon needs: without a check box that floor is 40 + 50 + 96 + 40 =
    // 226, so a one-line message still gets 226.
    const int byText = kHeaderHeight + kButtonRowHeight + WrappedTextHeight(txtHeader, textWidth) +
                       WrappedTextHeight(txtBody, textWidth) + checkHeight + 40;
    const int byIcon = kHeaderHeight + kButtonRowHeight + kIconSize + checkHeight + 40;
    setFixedSize(formWidth, std::max(byText, byIcon));

    // Centred over the main window's frame when there is one other than this dialog; otherwise the
    // dialog is not moved.
    const QWidget* mainWindow = MainWindowOf(this);
    if (mainWindow != nullptr && mainWindow != this) {
        const auto frame = mainWindow->geometry();
        move(frame.left() + (frame.width() - width()) / 2,
             frame.top() + (frame.height() - height()) / 2);
    }
}

void TAppDialog::btnCloseClick() {
    done(kCloseResult);
}

// Installed on every caption button. A mouse press on any of them lifts the default button's
// pressed look, and the event then goes on to QDialog's own filter.
bool TAppDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        qobject_cast<QPushButton*>(watched) != nullptr) {
        ButtonMouseDown();
    }
    return QDialog::eventFilter(watched, event);
}

void TAppDialog::ButtonMouseDown() {
    if (FDefBtn != nullptr) {
        FDefBtn->setDown(false);
    }
}

void TAppDialog::txtViewLogClick() {
    OpenDayLog();
}

void TAppDialog::OpenDayLog() {
    AppLog().Commit();
    if (!platform::OpenWithFallback(AppLog().LogFileName())) {
        ShowMsgDialog(mtError, "No program was found to open the log file.", {"OK"}, 1, false);
    }
}

void TAppDialog::ShowItemInFileManager(const std::filesystem::path& path, bool properties) {
    const bool shown = properties ? platform::ShowProperties(path) : platform::ShowInExplorer(path);
    if (!shown) {
        ShowMsgDialog(mtError, kNoFileManager, {"OK"}, 1, false);
    }
}

int TAppDialog::ShowDialogEx(int dlgType, const std::string& header, const std::string& text,
                             const std::vector<std::string>& buttons, int defBtn,
                             const std::string& checkText, TAppDialogCheckState& checkState,
                             bool viewLog) {
    // Parented to the main window, so FormShow centres it there. It lives on the stack, so its
    // check box can still be read after ExecFaded returns.
    TAppDialog dialog(dlgType, header, text, buttons, defBtn, checkText, checkState, viewLog,
                      MainWindowOf(nullptr));
    const int result = ExecFaded(dialog);
    // The caller's variable is overwritten even when the X or Escape ended the dialog.
    checkState = dialog.CheckState();
    return result;
}

int TAppDialog::ShowMsgDialog(int dlgType, const std::string& text,
                              const std::vector<std::string>& buttons, int defBtn, bool viewLog) {
    // A hidden check strip and an empty header, so only the body shows; the state written back is
    // not used.
    auto checkState = TAppDialogCheckState::dcsHidden;
    return ShowDialogEx(dlgType, "", text, buttons, defBtn, "", checkState, viewLog);
}

} // namespace korvane

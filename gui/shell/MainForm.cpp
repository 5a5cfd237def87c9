/*
 * Builds the one main window and switches its pages. A content host holds one page at a time, with
 * a border overlay above it. A language bar moves onto each page that is shown, and a veil dims
 * whichever form lies under the topmost modal window. Pages come from the page factory on their
 * first visit and stay in FPages by step. A switch hides and detaches the old page, attaches the
 * new one to ltContent, moves the bar onto it and lets it retranslate. Message subscriptions route
 * results, step changes, rescans, fades and retranslation here. The event filter keeps the
 * overlay, the bar and the veil placed as their hosts resize.
 */
#include "gui/shell/MainForm.h"

#include "app/AppMessages.h"
#include "app/AppSettings.h"
#include "app/MainCaption.h"
#include "common/CommonUtils.h"
#include "common/LanguageController.h"
#include "gui/about/About.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/GuiMessages.h"
#include "gui/base/TranslationSupport.h"
#include "gui/welcome/WelcomeFrame.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#if defined(_WIN32)
#include "platform/windows/WindowFrame.h"
#endif

namespace korvane {

namespace {

// The client size asked for before FitToScreen; the fitted result is also the minimum window size.
constexpr int kClientWidth = 840;
constexpr int kClientHeight = 520;
// Holds four flags of kLangBarHeight and the 40-wide About button with spacing 6 and no margins:
// 4*22 + 40 + 4*6 = 152, within 158.
constexpr int kLangBarWidth = 158;
constexpr int kLangBarHeight = 22;
constexpr int kLangBarMargin = 8;
// Each code is a flag's object name, its icon resource and the value ChangeLanguage receives when
// the flag is clicked.
constexpr std::array kLanguageCodes{"en", "de", "es", "fr"};

// Looks the code up among the controller's supported languages; a code it does not list falls back
// to "English".
QString LanguageName(const char* code) {
    for (const auto& [known, name] : LanguageController().SupportedLanguages()) {
        if (known == code) {
            return QString::fromStdString(name);
        }
    }
    return QStringLiteral("English");
}

// The step's value minus one, so a step of value 1 maps to slot 0; only meaningful for steps
// NamesAPage accepts.
std::size_t PageIndex(TCurrentStep step) {
    return static_cast<std::size_t>(step) - 1;
}

// Guards every FPages access: a step outside this range has no slot, so GetStepFrame and StepFrame
// give null for it.
bool NamesAPage(TCurrentStep step) {
    return step >= TCurrentStep::csWelcome && step <= TCurrentStep::csSuperFetch;
}

} // namespace

TfmMain::TfmMain(QWidget* parent, TPageFactory pageFactory)
    : QMainWindow(parent), FPageFactory(std::move(pageFactory)) {
    setObjectName(QStringLiteral("fmMain"));
    ltContent = new QWidget(this);
    ltContent->setObjectName(QStringLiteral("ltContent"));
    auto* contentLayout = new QVBoxLayout(ltContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    setCentralWidget(ltContent);

    // Raised above the page in ShowCurrentStep but lets mouse events through, so the page under it
    // stays clickable; the filter on ltContent keeps it sized to the host.
    BordersRect = new QWidget(ltContent);
    BordersRect->setObjectName(QStringLiteral("BordersRect"));
    BordersRect->setAttribute(Qt::WA_TransparentForMouseEvents);
    BordersRect->setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(BordersRect, TStyleSheet::ssMainBorders);
    ltContent->installEventFilter(this);

    EnsureFadeRect();

    ltLang = new QWidget(this);
    ltLang->setObjectName(QStringLiteral("ltLang"));
    ltLang->setFixedSize(kLangBarWidth, kLangBarHeight);
    auto* langLayout = new QHBoxLayout(ltLang);
    langLayout->setContentsMargins(0, 0, 0, 0);
    langLayout->setSpacing(6);
    for (const char* code : kLanguageCodes) {
        auto* flag = new QPushButton(ltLang);
        flag->setObjectName(QString::fromLatin1(code));
        flag->setFixedSize(kLangBarHeight, kLangBarHeight);
        flag->setCursor(Qt::PointingHandCursor);
        flag->setFlat(true);
        SetStyleSheet(flag, TStyleSheet::ssLanguageFlag);
        // Inside the ring that shows which flag has the keys.
        const QSize flagSize(kLangBarHeight - 4, kLangBarHeight - 4);
        QPixmap picture;
        LoadBitmapFromResource(picture, code, flagSize);
        flag->setIcon(QIcon(picture));
        flag->setIconSize(flagSize);
        // Each language by its own name, which a reader of that language finds in any other.
        flag->setToolTip(LanguageName(code));
        flag->setAccessibleName(flag->toolTip());
        connect(flag, &QPushButton::clicked, this,
                [this, flag] { ChangeLanguage(flag->objectName()); });
        langLayout->addWidget(flag);
    }
    btnAbout = new QPushButton(QStringLiteral("?"), ltLang);
    btnAbout->setObjectName(QStringLiteral("btnAbout"));
    btnAbout->setFixedSize(40, kLangBarHeight);
    btnAbout->setCursor(Qt::PointingHandCursor);
    btnAbout->setFont(AppFont(TFontFace::ffInterface, 14));
    SetStyleSheet(btnAbout, TStyleSheet::ssAboutButton);
    connect(btnAbout, &QPushButton::clicked, this, &TfmMain::btnAboutClick);
    langLayout->addWidget(btnAbout);
    // Stays hidden until ShowCurrentStep reparents it onto a page.
    ltLang->hide();

    // Fires 500 ms after construction, once the event loop runs; StartupTimerTimer stops it, so
    // the startup check runs only once.
    StartupTimer = new QTimer(this);
    StartupTimer->setInterval(500);
    connect(StartupTimer, &QTimer::timeout, this, &TfmMain::StartupTimerTimer);
    StartupTimer->start();

    const auto size = FitToScreen(QSize(kClientWidth, kClientHeight));
    resize(size);
    setMinimumSize(size);
    if (const auto* screen = QGuiApplication::primaryScreen()) {
        const auto area = screen->availableGeometry();
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    setWindowTitle(
        QString::fromStdString(MakeMainCaption(GetProgramFileVersion(), GetOSVersionText())));

    // The first page is made and shown here, before any message subscription exists.
    SetCurrentStep(AppSettings().ShowWelcome() ? TCurrentStep::csWelcome : TCurrentStep::csDrives);

    auto& messages = DefaultMessageManager();
    FSubscriptions.push_back(messages.Subscribe<TShowResultsMessage>(
        [this](const TShowResultsMessage& message) { ShowResults(message.Value()); }));
    FSubscriptions.push_back(messages.Subscribe<TChangeStepMessage>(
        [this](const TChangeStepMessage& message) { SetCurrentStep(message.Value()); }));
    FSubscriptions.push_back(messages.Subscribe<TRescanMessage>(
        [this](const TRescanMessage& message) { Rescan(message.Value()); }));
    FSubscriptions.push_back(messages.Subscribe<TFadeRequestMessage>(
        [this](const TFadeRequestMessage& message) { Fade(message.Value()); }));
    FSubscriptions.push_back(messages.Subscribe<TUpdateTranslationsMessage>(
        [this](const TUpdateTranslationsMessage&) { UpdateTranslation(); }));
    // Sets the About tooltip and re-shows the current page, which re-places the bar and lets the
    // page retranslate.
    UpdateTranslation();
}

void TfmMain::ShowResults(const TResultToShow& shown) {
    // The switch comes first so that GetStepFrame returns, creating if needed, the results page; a
    // page without IScanInfoPage is shown with no data.
    SetCurrentStep(TCurrentStep::csResults);
    if (auto* page = dynamic_cast<IScanInfoPage*>(GetStepFrame())) {
        page->SetScanInfo(shown);
    }
}

void TfmMain::Rescan(TScanEntryId entry) {
    // As with results: the drives page is shown first, then asked to scan the entry if it
    // implements IScanItemPage.
    SetCurrentStep(TCurrentStep::csDrives);
    if (auto* page = dynamic_cast<IScanItemPage*>(GetStepFrame())) {
        page->ScanItem(entry);
    }
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
#if defined(_WIN32)
    platform::UseDarkTitleBar(reinterpret_cast<void*>(winId()));
#endif
}

void TfmMain::SetCurrentStep(TCurrentStep step) {
    // A repeated step does nothing, so it neither re-shows nor retranslates; UpdateTranslation
    // calls ShowCurrentStep directly for that.
    if (step == FCurrentStep) {
        return;
    }
    // Must run before FCurrentStep changes, since it finds the old page through GetStepFrame.
    HideCurrentStep();
    FCurrentStep = step;
    ShowCurrentStep();
}

QWidget* TfmMain::StepFrame(TCurrentStep step) const {
    return NamesAPage(step) ? FPages[PageIndex(step)].data() : nullptr;
}

QWidget* TfmMain::GetStepFrame() {
    if (!NamesAPage(FCurrentStep)) {
        return nullptr;
    }
    auto& page = FPages[PageIndex(FCurrentStep)];
    if (page.isNull()) {
        // The factory may give null; then the slot stays empty, no page is shown, and the next
        // call tries again.
        page = FPageFactory(FCurrentStep, this);
        if (page.isNull()) {
            return nullptr;
        }
        page->hide();
        // Wired only at creation, so the welcome page's signals are connected once however often
        // it is shown.
        if (auto* welcome = qobject_cast<TfrWelcomeFrame*>(page.data())) {
            connect(welcome, &TfrWelcomeFrame::ButtonClick, this, &TfmMain::WelcomeButtonClick);
            welcome->SetShownAtStart(AppSettings().ShowWelcome());
            connect(welcome, &TfrWelcomeFrame::ShowAtStartChanged, this, [](bool show) {
                AppSettings().SetShowWelcome(show);
                AppSettings().SaveSettings();
            });
        }
    }
    return page.data();
}

void TfmMain::HideCurrentStep() {
    auto* page = GetStepFrame();
    if (page == nullptr) {
        return;
    }
    // The bar goes back to the window before the page is detached, so it stays a child of the
    // window rather than of a page kept aside.
    if (ltLang->parentWidget() == page) {
        ltLang->hide();
        ltLang->setParent(this);
    }
    page->hide();
    ltContent->layout()->removeWidget(page);
    // The page is kept as a hidden child of the window so it keeps its state until it is shown
    // again.
    page->setParent(this);
    page->hide();
}

void TfmMain::ShowCurrentStep() {
    auto* page = GetStepFrame();
    if (page == nullptr) {
        return;
    }
    // Re-added to the layout only when not already there, so repeated calls from UpdateTranslation
    // add it once.
    if (page->parentWidget() != ltContent) {
        page->setParent(ltContent);
        ltContent->layout()->addWidget(page);
    }
    page->show();
    ltLang->setParent(page);
    // Lets the filter re-place the bar when this page resizes.
    page->installEventFilter(this);
    PlaceLanguageBar();
    ltLang->show();
    // Bar above the page's content, border overlay above everything.
    ltLang->raise();
    BordersRect->raise();
    // The keys start where the page says (the welcome page's Continue, the first drive's Scan),
    // not on the first flag of the language bar, which now lies inside the page.
    page->setFocus();
    if (auto* translation = dynamic_cast<ITranslation*>(page)) {
        translation->UpdateTranslation();
    }
}

void TfmMain::PlaceLanguageBar() {
    // Only when the bar lies on a page: on one 840 wide it goes to x = 840 - 158 - 8 = 674, y = 8.
    if (auto* page = ltLang->parentWidget(); page != nullptr && page != this) {
        ltLang->move(page->width() - kLangBarWidth - kLangBarMargin, kLangBarMargin);
    }
}

void TfmMain::UpdateTranslation() {
    btnAbout->setToolTip(Tr("About"));
    btnAbout->setAccessibleName(btnAbout->toolTip());
    ShowCurrentStep();
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only resize events are acted on; every event still goes on to the base class, so none is
    // consumed.
    if (event->type() == QEvent::Resize) {
        if (watched == ltContent) {
            BordersRect->setGeometry(ltContent->rect());
        } else if (watched == ltLang->parentWidget()) {
            PlaceLanguageBar();
        }
        // Checked apart from the branches above because the fade target can be any form, the shown
        // page included.
        if (watched == FFadeTarget.data()) {
            PlaceFadeRect();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QWidget* TfmMain::ActiveForm() {
    // The form a new fade should cover: the modal widget first, then the active window, else this
    // window.
    if (auto* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (auto* active = QApplication::activeWindow()) {
        return active;
    }
    return this;
}

void TfmMain::Fade(bool enable) {
    QWidget* target = this;
    if (enable) {
        target = ActiveForm();
        FFadeStack.emplace_back(target);
        ++FFadeRequests;
    } else {
        --FFadeRequests;
        QWidget* active = ActiveForm();
        QWidget* popped = nullptr;
        while (!FFadeStack.empty()) {
            popped = FFadeStack.back().data();
            FFadeStack.pop_back();
            if (popped != active) {
                break;
            }
        }
        if (popped != nullptr) {
            target = popped;
        }
    }
    // An unmatched undim cannot drive the count below zero.
    FFadeRequests = std::max(FFadeRequests, 0);
    auto* veil = EnsureFadeRect();
    if (FFadeTarget != nullptr && FFadeTarget != this) {
        FFadeTarget->removeEventFilter(this);
    }
    // The veil goes onto the target and follows its resizes through the filter; when the count
    // reaches zero it returns hidden to the window.
    if (FFadeRequests > 0) {
        FFadeTarget = target;
        veil->setParent(target);
        if (target != this) {
            target->installEventFilter(this);
        } else {
            installEventFilter(this);
        }
        PlaceFadeRect();
        veil->show();
        veil->raise();
    } else {
        FFadeTarget = nullptr;
        veil->hide();
        veil->setParent(this);
        veil->hide();
    }
}

QWidget* TfmMain::EnsureFadeRect() {
    // Made again when null: a form destroyed while dimmed deletes the veil with it and the
    // QPointer becomes null.
    if (FadeRect.isNull()) {
        FadeRect = new QWidget(this);
        FadeRect->setObjectName(QStringLiteral("FadeRect"));
        FadeRect->setAttribute(Qt::WA_StyledBackground);
        SetStyleSheet(FadeRect, TStyleSheet::ssModalVeil);
        FadeRect->hide();
    }
    return FadeRect.data();
}

void TfmMain::PlaceFadeRect() {
    if (FFadeTarget != nullptr && FadeRect != nullptr) {
        FadeRect->setGeometry(FFadeTarget->rect());
    }
}

QWidget* TfmMain::FadeTarget() const {
    // Visibility relative to its parent, so the target is reported even while the window itself is
    // not on screen.
    if (FadeRect.isNull() || !FadeRect->isVisibleTo(FadeRect->parentWidget())) {
        return nullptr;
    }
    return FFadeTarget.data();
}

void TfmMain::ChangeLanguage(const QString& code) {
    LanguageController().SetCurrentLanguage(code.toStdString());
    // The choice is saved at once, not on exit.
    AppSettings().SaveSettings();
}

void TfmMain::StartupTimerTimer() {
    StartupTimer->stop();
    if (FStartupCheck) {
        FStartupCheck();
    }
}

void TfmMain::btnAboutClick() {
    // The About window is told whether an update window exists, so kResultCheckForUpdates comes
    // back only when FUpdateWindow is set.
    switch (TfmAbout::ShowForm(this, static_cast<bool>(FUpdateWindow))) {
    case TfmAbout::kResultCheckForUpdates:
        FUpdateWindow();
        break;
    case TfmAbout::kResultShowWelcome:
        SetCurrentStep(TCurrentStep::csWelcome);
        break;
    default:
        break;
    }
}

void TfmMain::WelcomeButtonClick() {
    SetCurrentStep(TCurrentStep::csDrives);
}

} // namespace korvane

#pragma once

#include "app/AppMessages.h"
#include "common/MessageManager.h"
#include "gui/base/PageInterfaces.h"
#include "gui/shell/PageFactory.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

namespace korvane {

// The one main window. It shows one page at a time, chosen by a step; each page is created on its
// first visit and then kept, hidden and detached from the host, so it keeps its state. Pages ask
// for page switches through TChangeStepMessage, TShowResultsMessage and TRescanMessage; modal
// windows ask it to dim the form beneath them with TFadeRequestMessage.
class TfmMain : public QMainWindow, public ITranslation {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr, TPageFactory pageFactory = CreateStepPage);

    TCurrentStep CurrentStep() const { return FCurrentStep; }
    // Same step: nothing. Otherwise the current page is hidden and detached and the page of the
    // step is shown; a value outside csWelcome..csSuperFetch shows no page.
    void SetCurrentStep(TCurrentStep step);
    // The page of the current step, created on first use; null when the step names no page.
    QWidget* GetStepFrame();
    // The page of a step when it was created, else null.
    QWidget* StepFrame(TCurrentStep step) const;

    // Dims (true) or undims (false) the form beneath the topmost modal window. Requests come in
    // pairs; with nested modal windows the veil covers the form just below the topmost one and
    // goes when the last request is withdrawn.
    void Fade(bool enable);
    // The form the veil lies on, null while it is hidden.
    QWidget* FadeTarget() const;
    int FadeRequests() const { return FFadeRequests; }

    // The language flags: select the language of this code and save it as the user's choice.
    void ChangeLanguage(const QString& code);

    // What the start-up timer runs, once, 500 ms after the window was made.
    void SetStartupCheck(std::function<void()> check) { FStartupCheck = std::move(check); }
    // Opens the update window, which checks at once; the About window offers it when set.
    void SetUpdateWindow(std::function<void()> open) { FUpdateWindow = std::move(open); }

    // Shows the current page again so that it re-applies its texts.
    void UpdateTranslation() override;

    // The holder of the flags and the About button; it moves onto each page that is shown.
    QWidget* LanguageBar() const { return ltLang; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowResults(const TResultToShow& shown);
    void Rescan(TScanEntryId entry);
    void HideCurrentStep();
    void ShowCurrentStep();
    void PlaceLanguageBar();
    void PlaceFadeRect();
    QWidget* EnsureFadeRect();
    QWidget* ActiveForm();
    void StartupTimerTimer();
    void btnAboutClick();
    void WelcomeButtonClick();

    QWidget* ltContent = nullptr;
    QWidget* BordersRect = nullptr;
    // Lies on whichever form is dimmed; a form destroyed while dimmed takes it along, so it is
    // made again when needed.
    QPointer<QWidget> FadeRect;
    QTimer* StartupTimer = nullptr;
    QWidget* ltLang = nullptr;
    QPushButton* btnAbout = nullptr;

    TPageFactory FPageFactory;
    std::array<QPointer<QWidget>, 6> FPages;
    TCurrentStep FCurrentStep{0};
    int FFadeRequests = 0;
    std::vector<QPointer<QWidget>> FFadeStack;
    QPointer<QWidget> FFadeTarget;
    std::function<void()> FStartupCheck;
    std::function<void()> FUpdateWindow;
    std::vector<TSubscription> FSubscriptions;
};

} // namespace korvane

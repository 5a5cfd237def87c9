/*
 * Base of the switch pages. It builds the shared layout, writes the choices whenever a radio turns
 * on, and reads them back 100 ms later through UpdateTimer so the page shows what was actually
 * stored. FUpdating blocks writes while ReadChoices sets the radios. Subclasses create their
 * radios and then call FinishPage before reading.
 */
#include "gui/switches/SwitchPage.h"

#include "common/CommonUtils.h"

#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kReadBackMs = 100;

} // namespace

TFeatureSwitchServices TFeatureSwitchServices::System() {
    // The lambda asks IsUserAdmin at each call, not once when the services are made.
    return {SystemRegistry(), [] { return IsUserAdmin(); }, GetOSVersionText()};
}

TSwitchPage::TSwitchPage(const char* name, const char* descriptionName,
                         TFeatureSwitchServices services, QWidget* owner)
    : QWidget(owner), FServices(std::move(services)) {
    setObjectName(QString::fromLatin1(name));
    FLayout = BuildTweaksPage(this, FParts);
    FContent = BuildSwitchPageContent(this, descriptionName, FDescription);
    UpdateTimer = new QTimer(this);
    UpdateTimer->setInterval(kReadBackMs);
    connect(UpdateTimer, &QTimer::timeout, this, &TSwitchPage::UpdateTimerTimer);
}

void TSwitchPage::FinishPage(std::initializer_list<QRadioButton*> choices) {
    txtWarning = new QLabel(this);
    txtWarning->setObjectName(QStringLiteral("txtWarning"));
    txtWarning->setWordWrap(true);
    FContent->addWidget(txtWarning);
    FContent->addStretch();
    FLayout->addLayout(FContent, 1);
    AddBottomBar(this, FLayout, FParts);
    for (auto* radio : choices) {
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            // Only the radio turning on writes; otherwise the one turning off in the same group
            // would write as well.
            if (checked) {
                WriteToRegistry();
            }
        });
    }
}

void TSwitchPage::ReadFromRegistry() {
    // Radios set by ReadChoices still fire toggled, and the flag turns those writes into no-ops.
    FUpdating = true;
    ReadChoices();
    FUpdating = false;
}

void TSwitchPage::WriteToRegistry() {
    if (FUpdating) {
        return;
    }
    WriteChoices();
    // Starting a running timer restarts its 100 ms wait, so quick clicks lead to one read-back.
    UpdateTimer->start();
}

void TSwitchPage::UpdateTimerTimer() {
    // The timer is stopped first, so each read-back runs once.
    UpdateTimer->stop();
    ReadFromRegistry();
    ChoicesReadBack();
}

} // namespace korvane

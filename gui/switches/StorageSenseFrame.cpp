/*
 * Builds the Storage Sense page on TSwitchPage: a current-user pair of radios and an all-users
 * trio, with the trio usable only by an administrator. ReadChoices maps the stored settings to the
 * radios, and WriteChoices turns the checked radios back into optional choices. UpdateTranslation
 * rebuilds every text and marks whichever current-user radio matches the system default.
 */
#include "gui/switches/StorageSenseFrame.h"

#include "gui/base/TranslationSupport.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

const char* const kDescription =
    "Storage Sense is a built-in Win10 / Win11 feature that can automatically free up disk space "
    "on your computer when you\u2019re running low. This process happens in the background, so "
    "you don\u2019t have to worry about it happening at an inopportune time while you\u2019re "
    "working.\r\n\r\nEnable Storage Sense on your device and go on about your business while it "
    "does the work for you.";

// Only names the label; its text comes later from UpdateTranslation.
QLabel* MakeHeading(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TfrStorageSenseFrame::TfrStorageSenseFrame(QWidget* owner)
    : TfrStorageSenseFrame(TFeatureSwitchServices::System(), owner) {}

// FinishPage needs every radio to exist before it connects them. ReadFromRegistry then checks them
// while writes are blocked, and UpdateTranslation runs last to fill in all texts.
TfrStorageSenseFrame::TfrStorageSenseFrame(TFeatureSwitchServices services, QWidget* owner)
    : TSwitchPage("frStorageSense", "txtStorageSense", std::move(services), owner) {
    txtStorageSense = Description();
    auto* content = Content();
    txtEnableForCurrent = MakeHeading("txtEnableForCurrent", this);
    content->addWidget(txtEnableForCurrent);
    rcCurrent = MakeRadioBox(
        "rcCurrent", this,
        {{"rbEnableCurrent", &rbEnableCurrent}, {"rbDisableCurrent", &rbDisableCurrent}}, FCurrent);
    content->addWidget(rcCurrent);
    content->addSpacing(8);
    txtEnableForAll = MakeHeading("txtEnableForAll", this);
    content->addWidget(txtEnableForAll);
    rcAll = MakeRadioBox("rcAll", this,
                         {{"rbEnableAll", &rbEnableAll},
                          {"rbDisableAll", &rbDisableAll},
                          {"rbDefaultAll", &rbDefaultAll}},
                         FAll);
    content->addWidget(rcAll);
    FinishPage({rbEnableCurrent, rbDisableCurrent, rbEnableAll, rbDisableAll, rbDefaultAll});

    // Without admin rights the all-users heading and group are greyed out and the warning is
    // shown. The read still runs, so the greyed radios show the stored state.
    const bool admin = IsAdmin();
    txtEnableForAll->setEnabled(admin);
    rcAll->setEnabled(admin);
    txtWarning->setVisible(!admin);
    ReadFromRegistry();
    UpdateTranslation();
}

void TfrStorageSenseFrame::ReadChoices() {
    switch (ReadStorageSenseForAll(*FServices.Registry)) {
    case TSwitchChoice::Enable:
        CheckOnly(FAll, rbEnableAll);
        break;
    case TSwitchChoice::Disable:
        CheckOnly(FAll, rbDisableAll);
        break;
    case TSwitchChoice::OsDefault:
        CheckOnly(FAll, rbDefaultAll);
        break;
    }
    switch (ReadStorageSenseForCurrent(*FServices.Registry)) {
    case TSwitchChoice::Enable:
        CheckOnly(FCurrent, rbEnableCurrent);
        break;
    case TSwitchChoice::Disable:
        CheckOnly(FCurrent, rbDisableCurrent);
        break;
    case TSwitchChoice::OsDefault:
        // Unset, the system's own default applies; "Disable" keeps whatever it showed.
        FCurrent->setExclusive(false);
        rbEnableCurrent->setChecked(StorageSenseOnByDefault(FServices.OSVersion));
        FCurrent->setExclusive(true);
        break;
    }
}

// A group with nothing checked gives nullopt. The current-user side has no OS-default radio, so
// forCurrent is only Enable, Disable or nullopt.
void TfrStorageSenseFrame::WriteChoices() {
    std::optional<TSwitchChoice> forAll;
    if (rbEnableAll->isChecked()) {
        forAll = TSwitchChoice::Enable;
    } else if (rbDisableAll->isChecked()) {
        forAll = TSwitchChoice::Disable;
    } else if (rbDefaultAll->isChecked()) {
        forAll = TSwitchChoice::OsDefault;
    }
    std::optional<TSwitchChoice> forCurrent;
    if (rbEnableCurrent->isChecked()) {
        forCurrent = TSwitchChoice::Enable;
    } else if (rbDisableCurrent->isChecked()) {
        forCurrent = TSwitchChoice::Disable;
    }
    WriteStorageSense(*FServices.Registry, forAll, forCurrent);
}

void TfrStorageSenseFrame::UpdateTranslation() {
    TranslateTweaksPage(FParts, "Storage Sense");
    // The translated name's length sets how many leading characters of the description are
    // coloured.
    SetLeadColouredText(txtStorageSense, Tr(kDescription),
                        static_cast<int>(Tr("Storage Sense").size()));
    txtEnableForCurrent->setText(Tr("Manage Storage Sense for the curent user only"));
    rbEnableCurrent->setText(QLatin1Char(' ') + Tr("Enable"));
    rbDisableCurrent->setText(QLatin1Char(' ') + Tr("Disable"));
    // For example, with the default on, Enable reads " Enable (OS default)" and Disable keeps its
    // plain text. The plain texts are set again just above, so repeated calls never add the suffix
    // twice.
    auto* withDefault =
        StorageSenseOnByDefault(FServices.OSVersion) ? rbEnableCurrent : rbDisableCurrent;
    withDefault->setText(withDefault->text() + QStringLiteral(" (") + Tr("OS default") +
                         QLatin1Char(')'));
    txtEnableForAll->setText(Tr("Manage Storage Sense for all users on this PC"));
    rbEnableAll->setText(QLatin1Char(' ') + Tr("Enable"));
    rbDisableAll->setText(QLatin1Char(' ') + Tr("Disable"));
    rbDefaultAll->setText(QLatin1Char(' ') + Tr("OS default"));
    // Each radio is sized after every text is final, default suffix included.
    for (auto* radio :
         {rbEnableCurrent, rbDisableCurrent, rbEnableAll, rbDisableAll, rbDefaultAll}) {
        SizeRadioToText(radio);
    }
    txtWarning->setText(
        Tr("NOTE: Run the application as an administrator to control Storage Sense for all users "
           "on this PC"));
}

} // namespace korvane

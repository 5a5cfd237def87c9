/*
 * Builds the SuperFetch page: one Enable/Disable pair for the SysMain service, usable only by an
 * administrator. ReadChoices keeps the service's start text from the first read that has one.
 * UpdateWarning compares the current Disable choice with that first text to decide whether to ask
 * for a restart. WriteChoices stores only when one radio is checked.
 */
#include "gui/switches/SuperFetchFrame.h"

#include "gui/base/TranslationSupport.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

const char* const kDescription =
    "SuperFetch is a feature introduced with Windows Vista that`s designed to speed up app "
    "launching by preloading certain apps based on your usage patterns.\r\n\r\nFor the most "
    "part, SuperFetch is useful. But in some cases the performance gains of SuperFetch may be "
    "unnoticeable (for example, when Windows is installed on an SSD) or even have the opposite "
    "effect, slowing down your system.";

} // namespace

TfrSuperFetchFrame::TfrSuperFetchFrame(QWidget* owner)
    : TfrSuperFetchFrame(TFeatureSwitchServices::System(), owner) {}

TfrSuperFetchFrame::TfrSuperFetchFrame(TFeatureSwitchServices services, QWidget* owner)
    : TSwitchPage("frSuperFetch", "txtSuperFetch", std::move(services), owner) {
    txtSuperFetch = Description();
    txtManage = new QLabel(this);
    txtManage->setObjectName(QStringLiteral("txtManage"));
    Content()->addWidget(txtManage);
    rcManage = MakeRadioBox("rcManage", this, {{"rbEnable", &rbEnable}, {"rbDisable", &rbDisable}},
                            FManage);
    Content()->addWidget(rcManage);
    FinishPage({rbEnable, rbDisable});

    const bool admin = IsAdmin();
    txtManage->setEnabled(admin);
    rcManage->setEnabled(admin);
    ReadFromRegistry();
    UpdateTranslation();
}

void TfrSuperFetchFrame::ReadChoices() {
    const auto state = ReadSysMain(*FServices.Registry);
    // Only the first start text seen is kept, so the read-backs after later writes still compare
    // against the value found at the start.
    if (state.StartText && FInitialValue.empty()) {
        FInitialValue = *state.StartText;
    }
    if (!state.Choice) {
        CheckOnly(FManage, nullptr);
    } else {
        CheckOnly(FManage, *state.Choice == TSwitchChoice::Disable ? rbDisable : rbEnable);
    }
}

void TfrSuperFetchFrame::UpdateWarning() {
    // Non-administrators see the admin note instead of the restart note.
    if (!IsAdmin()) {
        txtWarning->setText(
            Tr("NOTE: Run the application as an administrator to control SuperFetch service on "
               "this PC"));
    } else if (SysMainNeedsRestart(FInitialValue, rbDisable->isChecked())) {
        txtWarning->setText(Tr("NOTE: Please restart your PC for the changes to take effect"));
    } else {
        txtWarning->clear();
    }
}

void TfrSuperFetchFrame::WriteChoices() {
    // Nothing is written while neither radio is checked, as after a read that found no choice.
    if (rbEnable->isChecked() || rbDisable->isChecked()) {
        WriteSysMain(*FServices.Registry,
                     rbDisable->isChecked() ? TSwitchChoice::Disable : TSwitchChoice::Enable);
    }
}

void TfrSuperFetchFrame::UpdateTranslation() {
    TranslateTweaksPage(FParts, "SuperFetch");
    SetLeadColouredText(txtSuperFetch, Tr(kDescription), static_cast<int>(Tr("SuperFetch").size()));
    txtManage->setText(Tr("Manage SuperFetch service on this PC"));
    rbEnable->setText(QLatin1Char(' ') + Tr("Enable"));
    rbDisable->setText(QLatin1Char(' ') + Tr("Disable"));
    SizeRadioToText(rbEnable);
    SizeRadioToText(rbDisable);
    // Called here so the warning is retranslated along with everything else; ChoicesReadBack also
    // calls it after each write's read-back.
    UpdateWarning();
}

} // namespace korvane

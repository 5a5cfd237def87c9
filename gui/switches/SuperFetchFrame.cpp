#include "gui/switches/SuperFetchFrame.h"

#include "gui/base/TranslationSupport.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kReadBackMs = 100;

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
    : QWidget(owner), FServices(std::move(services)) {
    setObjectName(QStringLiteral("frSuperFetch"));
    auto* layout = BuildTweaksPage(this, FParts);

    auto* content = BuildSwitchPageContent(this, "txtSuperFetch", txtSuperFetch);
    txtManage = new QLabel(this);
    txtManage->setObjectName(QStringLiteral("txtManage"));
    content->addWidget(txtManage);
    rcManage = MakeRadioBox("rcManage", this, {{"rbEnable", &rbEnable}, {"rbDisable", &rbDisable}},
                            FManage);
    content->addWidget(rcManage);
    txtWarning = new QLabel(this);
    txtWarning->setObjectName(QStringLiteral("txtWarning"));
    txtWarning->setWordWrap(true);
    content->addWidget(txtWarning);
    content->addStretch();
    layout->addLayout(content, 1);
    AddBottomBar(this, layout, FParts);

    UpdateTimer = new QTimer(this);
    UpdateTimer->setInterval(kReadBackMs);
    connect(UpdateTimer, &QTimer::timeout, this, &TfrSuperFetchFrame::UpdateTimerTimer);
    for (auto* radio : {rbEnable, rbDisable}) {
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) {
                WriteToRegistry();
            }
        });
    }

    const bool admin = FServices.IsAdmin && FServices.IsAdmin();
    txtManage->setEnabled(admin);
    rcManage->setEnabled(admin);
    ReadFromRegistry();
    UpdateTranslation();
}

void TfrSuperFetchFrame::ReadFromRegistry() {
    FUpdating = true;
    const auto state = ReadSysMain(*FServices.Registry);
    if (state.StartText && FInitialValue.empty()) {
        FInitialValue = *state.StartText;
    }
    if (!state.Choice) {
        CheckOnly(FManage, nullptr);
    } else {
        CheckOnly(FManage, *state.Choice == TSwitchChoice::Disable ? rbDisable : rbEnable);
    }
    FUpdating = false;
}

void TfrSuperFetchFrame::UpdateWarning() {
    if (!(FServices.IsAdmin && FServices.IsAdmin())) {
        txtWarning->setText(
            Tr("NOTE: Run the application as an administrator to control SuperFetch service on "
               "this PC"));
    } else if (SysMainNeedsRestart(FInitialValue, rbDisable->isChecked())) {
        txtWarning->setText(Tr("NOTE: Please restart your PC for the changes to take effect"));
    } else {
        txtWarning->clear();
    }
}

void TfrSuperFetchFrame::WriteToRegistry() {
    if (FUpdating) {
        return;
    }
    if (rbEnable->isChecked() || rbDisable->isChecked()) {
        WriteSysMain(*FServices.Registry,
                     rbDisable->isChecked() ? TSwitchChoice::Disable : TSwitchChoice::Enable);
    }
    UpdateTimer->start();
}

void TfrSuperFetchFrame::UpdateTimerTimer() {
    UpdateTimer->stop();
    ReadFromRegistry();
    UpdateWarning();
}

void TfrSuperFetchFrame::UpdateTranslation() {
    TranslateTweaksPage(FParts, "SuperFetch");
    SetLeadColouredText(txtSuperFetch, Tr(kDescription), static_cast<int>(Tr("SuperFetch").size()));
    txtManage->setText(Tr("Manage SuperFetch service on this PC"));
    rbEnable->setText(QLatin1Char(' ') + Tr("Enable"));
    rbDisable->setText(QLatin1Char(' ') + Tr("Disable"));
    SizeRadioToText(rbEnable);
    SizeRadioToText(rbDisable);
    UpdateWarning();
}

} // namespace korvane

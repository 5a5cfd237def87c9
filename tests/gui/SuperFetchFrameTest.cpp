#include "gui/switches/SuperFetchFrame.h"

#include "common/LanguageController.h"
#include "gui/base/AppStyle.h"
#include "support/QtTestMain.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace korvane {

namespace {

constexpr auto HKLM = TRegistryHive::LocalMachine;
const QString kRestart =
    QStringLiteral("NOTE: Please restart your PC for the changes to take effect");

// The key is always created through its "Type" value, so a missing start value can be tested apart
// from a missing key.
std::shared_ptr<TRegistryStandIn> WithStart(std::optional<std::string> start) {
    auto registry = std::make_shared<TRegistryStandIn>();
    registry->SetText(HKLM, kSysMainKey, "Type", "32");
    if (start) {
        registry->SetText(HKLM, kSysMainKey, kSysMainStartValue, *start);
    }
    return registry;
}

TFeatureSwitchServices Services(std::shared_ptr<TRegistryStandIn> registry, bool admin) {
    return {std::move(registry), [admin] { return admin; }, "Windows 10"};
}

std::optional<std::string> Start(TRegistryStandIn& registry) {
    return registry.ReadText(HKLM, kSysMainKey, kSysMainStartValue);
}

} // namespace

class SuperFetchFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    void startTypesCheckTheButtons() {
        struct Case {
            std::optional<std::string> Start;
            bool Key;
            bool Enable;
            bool Disable;
        };
        // Per these rows, "4" checks Disable, while "2" and "3" both check Enable. With the start
        // value or the whole key absent, neither button is checked.
        const Case cases[] = {
            {"4", true, false, true},
            {"2", true, true, false},
            {"3", true, true, false},
            {std::nullopt, true, false, false},
            {std::nullopt, false, false, false},
        };
        for (const auto& c : cases) {
            auto registry = c.Key ? WithStart(c.Start) : std::make_shared<TRegistryStandIn>();
            TfrSuperFetchFrame page(Services(registry, true), nullptr);
            QCOMPARE(page.rbEnable->isChecked(), c.Enable);
            QCOMPARE(page.rbDisable->isChecked(), c.Disable);
            QCOMPARE(page.txtWarning->text(), QString());
            QCOMPARE(registry->Changes(), 0);
        }
    }

    void theRestartNoteComparesWithTheFirstStateFound() {
        // The page first finds "4" (disabled). Enabling writes "2" and raises the note. Disabling
        // writes "4" back, which matches the first state, so the note clears.
        auto registry = WithStart("4");
        TfrSuperFetchFrame page(Services(registry, true), nullptr);
        page.rbEnable->click();
        QCOMPARE(Start(*registry), std::optional<std::string>("2"));
        QVERIFY(page.UpdateTimer->isActive());
        page.UpdateTimerTimer();
        QCOMPARE(page.txtWarning->text(), kRestart);

        page.rbDisable->click();
        QCOMPARE(Start(*registry), std::optional<std::string>("4"));
        page.UpdateTimerTimer();
        QCOMPARE(page.txtWarning->text(), QString());
    }

    void manualStartIsShownAsEnabledAndNeverWritten() {
        auto registry = WithStart("3");
        TfrSuperFetchFrame page(Services(registry, true), nullptr);
        QVERIFY(page.rbEnable->isChecked());
        page.rbDisable->click();
        page.UpdateTimerTimer();
        QCOMPARE(page.txtWarning->text(), kRestart);
        page.rbEnable->click();
        page.UpdateTimerTimer();
        // Re-enabling writes "2", not the "3" first found. The note still clears because the
        // enabled state matches, so the comparison is by button state and not by stored text.
        QCOMPARE(Start(*registry), std::optional<std::string>("2"));
        QCOMPARE(page.txtWarning->text(), QString());
    }

    void withoutAdministratorRightsTheBoxIsOffAndTheNoteSaysWhy() {
        auto registry = WithStart("2");
        registry->MakeReadOnly(HKLM);
        TfrSuperFetchFrame page(Services(registry, false), nullptr);
        QVERIFY(!page.rcManage->isEnabled());
        QVERIFY(!page.txtManage->isEnabled());
        QCOMPARE(page.txtWarning->text(),
                 QStringLiteral("NOTE: Run the application as an administrator to control "
                                "SuperFetch service on this PC"));
        // A refused change snaps back at the read-back.
        page.rbDisable->setChecked(true);
        // The read-only machine hive keeps "2", so the read-back re-checks Enable over the Disable
        // set just before.
        page.UpdateTimerTimer();
        QVERIFY(page.rbEnable->isChecked());
        QCOMPARE(Start(*registry), std::optional<std::string>("2"));
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::SuperFetchFrameTest)
#include "SuperFetchFrameTest.moc"

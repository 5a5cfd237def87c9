#include "gui/switches/StorageSenseFrame.h"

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
constexpr auto HKCU = TRegistryHive::CurrentUser;
const std::string kWindows11 = "Windows 11 (23H2, Build 22631.2861, 64-bit Edition)";
const std::string kWindows10 = "Windows 10 (22H2, Build 19045.3803, 64-bit Edition)";

// Packs the registry, a fixed answer to the administrator question and the OS string into the
// services the page is built from. Each test can then choose rights and version without touching
// the real system.
TFeatureSwitchServices Services(std::shared_ptr<TRegistryStandIn> registry, bool admin,
                                std::string os) {
    return {std::move(registry), [admin] { return admin; }, std::move(os)};
}

// The checked buttons of the page, by name.
QString Checked(const TfrStorageSenseFrame& page) {
    QStringList names;
    for (const auto* radio : page.findChildren<QRadioButton*>()) {
        if (radio->isChecked()) {
            names << radio->objectName();
        }
    }
    // Sorting makes the result independent of the order `findChildren` returns the buttons in. For
    // example, checked `rbEnableCurrent` and `rbDefaultAll` always give
    // "rbDefaultAll,rbEnableCurrent".
    names.sort();
    return names.join(QLatin1Char(','));
}

} // namespace

class StorageSenseFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    void storedValuesCheckTheButtonsAndTheOsDefaultMarkFollowsTheVersion() {
        struct Case {
            std::optional<std::string> Policy;
            std::optional<std::string> User;
            std::string OS;
            QString Checked;
            const char* Marked;
        };
        // One row per store state, covering both groups. A policy of "1" with a user value of "0"
        // checks `rbEnableAll` and `rbDisableCurrent`. Policy "5" with user "7" checks only
        // `rbDefaultAll` and no per-user button. A policy of "text" also falls back to
        // `rbDefaultAll` while the user "1" still checks `rbEnableCurrent`. The marked default
        // follows only the OS string: Windows 11 marks `rbEnableCurrent`, Windows 10 marks
        // `rbDisableCurrent`.
        const Case cases[] = {
            {std::nullopt, std::nullopt, kWindows11, "rbDefaultAll,rbEnableCurrent",
             "rbEnableCurrent"},
            {std::nullopt, std::nullopt, kWindows10, "rbDefaultAll", "rbDisableCurrent"},
            {"1", "0", kWindows10, "rbDisableCurrent,rbEnableAll", "rbDisableCurrent"},
            {"0", "1", kWindows11, "rbDisableAll,rbEnableCurrent", "rbEnableCurrent"},
            {"5", "7", kWindows10, "rbDefaultAll", "rbDisableCurrent"},
            {"text", "1", kWindows10, "rbDefaultAll,rbEnableCurrent", "rbDisableCurrent"},
        };
        for (const auto& c : cases) {
            auto registry = std::make_shared<TRegistryStandIn>();
            if (c.Policy) {
                registry->SetText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue,
                                  *c.Policy);
            }
            if (c.User) {
                registry->SetText(HKCU, kStorageSenseUserKey, kStorageSenseUserValue, *c.User);
            }
            TfrStorageSenseFrame page(Services(registry, true, c.OS), nullptr);
            QCOMPARE(Checked(page), c.Checked);
            for (const auto* radio : page.findChildren<QRadioButton*>()) {
                QCOMPARE(radio->text().endsWith(QStringLiteral(" (OS default)")),
                         radio->objectName() == QLatin1String(c.Marked));
                // Each button must be sized to its own text plus exactly 30 pixels, including the
                // marked one whose text grew by " (OS default)".
                QCOMPARE(radio->width(),
                         radio->fontMetrics().horizontalAdvance(radio->text()) + 30);
            }
            // Building and showing a page must only read the registry; any write here would count
            // as a change.
            QCOMPARE(registry->Changes(), 0);
        }
    }

    void aChoiceWritesBothGroupsAndIsReadBackByTheTimer() {
        auto registry = std::make_shared<TRegistryStandIn>();
        registry->SetText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue, "1");
        TfrStorageSenseFrame page(Services(registry, true, kWindows11), nullptr);
        // The per-user choice writes the user hive and leaves the policy value of "1" as it was.
        // It also starts the 100 ms read-back timer.
        page.rbDisableCurrent->click();
        QCOMPARE(registry->ReadText(HKCU, kStorageSenseUserKey, kStorageSenseUserValue),
                 std::optional<std::string>("0"));
        QCOMPARE(registry->ReadText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue),
                 std::optional<std::string>("1"));
        QVERIFY(page.UpdateTimer->isActive());
        QCOMPARE(page.UpdateTimer->interval(), 100);

        page.rbDefaultAll->click();
        QVERIFY(!registry->ReadText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue));
        // Another program changes the value before the read-back: the buttons follow the store.
        registry->SetText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue, "0");
        // Calling the slot directly stands in for the timer firing. The slot stops the timer and
        // re-checks the buttons from the store: policy "0" and user "0" both read back as
        // disabled.
        page.UpdateTimerTimer();
        QVERIFY(!page.UpdateTimer->isActive());
        QCOMPARE(Checked(page), QStringLiteral("rbDisableAll,rbDisableCurrent"));
    }

    void aUserWithoutAdministratorRightsManagesOnlyTheirOwnSetting() {
        auto registry = std::make_shared<TRegistryStandIn>();
        registry->MakeReadOnly(HKLM);
        TfrStorageSenseFrame page(Services(registry, false, kWindows10), nullptr);
        page.show();
        QVERIFY(!page.rcAll->isEnabled());
        QVERIFY(!page.txtEnableForAll->isEnabled());
        QVERIFY(page.rcCurrent->isEnabled());
        QVERIFY(page.txtWarning->isVisible());
        QVERIFY(page.txtWarning->text().startsWith(QStringLiteral("NOTE: Run the application")));

        page.rbEnableCurrent->click();
        QCOMPARE(registry->ReadText(HKCU, kStorageSenseUserKey, kStorageSenseUserValue),
                 std::optional<std::string>("1"));
        QVERIFY(!registry->ReadText(HKLM, kStorageSensePolicyKey, kStorageSensePolicyValue));

        // The same read-only machine hive with the administrator check returning true enables the
        // all-users group and hides the warning. This shows that enabling follows the check, not
        // whether the hive can be written.
        TfrStorageSenseFrame adminPage(Services(registry, true, kWindows10), nullptr);
        adminPage.show();
        QVERIFY(adminPage.rcAll->isEnabled());
        QVERIFY(!adminPage.txtWarning->isVisible());
    }

    void theDescriptionLightsUpTheFeatureName() {
        TfrStorageSenseFrame page(Services(std::make_shared<TRegistryStandIn>(), true, kWindows10),
                                  nullptr);
        QVERIFY(page.txtStorageSense->text().startsWith(
            QStringLiteral("<span style=\"color:#ffffff\">Storage Sense</span> is a built-in")));
        QVERIFY(page.txtStorageSense->text().contains(QStringLiteral("<br><br>Enable Storage")));
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::StorageSenseFrameTest)
#include "StorageSenseFrameTest.moc"

/*
 * Checks the key handling that initTestCase installs on the application: Escape on each kind of
 * dialog, and Return or keypad Enter on a focused button, both on a plain page and in a dialog.
 * Each case builds its own widgets and counts clicked signals, so a key handled twice would show
 * as two presses.
 */
#include "common/LanguageController.h"
#include "gui/about/About.h"
#include "gui/about/LicencesDialog.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ButtonKeys.h"
#include "gui/results/DeleteDialog.h"
#include "support/QtTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

// The keys that work every window alike: Escape closes each dialog while it asks, and Return
// (or Enter) presses the button that has the keys, on a page as in a dialog, once.
class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Installed on the application once, before any case makes its widgets, so every window
        // below gets them.
        ApplyAppStyle(*qApp);
        PressFocusedButtonsOnReturn(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    void escapeClosesEveryDialog() {
        // Each case names the dialog for failure messages, makes it, and gives the result Escape
        // must leave on it.
        const struct {
            const char* Name;
            std::function<std::unique_ptr<QDialog>()> Make;
            int Result;
        } cases[] = {
            {"a message",
             [] {
                 return std::make_unique<TAppDialog>(mtConfirmation, "", "Go on?",
                                                     std::vector<std::string>{"Yes", "No"}, 1, "",
                                                     TAppDialogCheckState::dcsHidden, false);
             },
             TAppDialog::kCloseResult},
            {"About", [] { return std::make_unique<TfmAbout>(); }, TfmAbout::kResultOk},
            {"the licences", [] { return std::make_unique<TfmLicences>(); }, QDialog::Rejected},
            {"the delete question",
             [] {
                 return std::make_unique<TfmDeleteDialog>(
                     std::vector<TCollectedItem>{
                         {std::filesystem::path("/srv/a").native(), 10, false, std::nullopt}},
                     10, nullptr);
             },
             TfmDeleteDialog::mrClose},
        };
        for (const auto& [name, make, result] : cases) {
            const auto dialog = make();
            dialog->show();
            // Keys sent before the window is exposed could be lost.
            QVERIFY2(QTest::qWaitForWindowExposed(dialog.get()), name);
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            QVERIFY2(!dialog->isVisible(), name);
            QVERIFY2(dialog->result() == result, name);
        }
    }

    void returnPressesTheFocusedButtonOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("presses");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << 1;
        // Ctrl+Return must not press the button.
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << 0;
        // A disabled button is never pressed.
        QTest::newRow("a disabled button")
            << int(Qt::Key_Return) << int(Qt::NoModifier) << false << 0;
    }

    void returnPressesTheFocusedButtonOnce() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        QFETCH(int, presses);
        QWidget page;
        auto* first = new QPushButton(QStringLiteral("First"), &page);
        auto* second = new QPushButton(QStringLiteral("Second"), &page);
        second->move(0, 40);
        SetKvxButtonStyle(second);
        second->setEnabled(enabled);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QSignalSpy firstPressed(first, &QPushButton::clicked);
        QSignalSpy secondPressed(second, &QPushButton::clicked);
        first->setFocus();
        // Focus moves from first to second, so the key must reach only the button that gained
        // focus and leave the one that lost it unpressed.
        second->setFocus();
        const auto keys = static_cast<Qt::KeyboardModifiers>(modifiers);
        // Keypad Enter arrives with KeypadModifier, as a real keypad sends it.
        QTest::keyClick(second, static_cast<Qt::Key>(key), keys);
        QCOMPARE(secondPressed.count(), presses);
        QCOMPARE(firstPressed.count(), 0);

        // A dialog's button, which answers the key itself, is pressed once too.
        TAppDialog dialog(mtConfirmation, "", "Go on?", {"Yes", "No"}, 1, "",
                          TAppDialogCheckState::dcsHidden, false);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QSignalSpy noPressed(dialog.Buttons()[1], &QPushButton::clicked);
        dialog.Buttons()[1]->setFocus();
        // Counted to catch the dialog's own handling and the application-wide handling both
        // pressing the button.
        QTest::keyClick(dialog.Buttons()[1], Qt::Key_Return);
        QCOMPARE(noPressed.count(), 1);
        // The second button, "No", leaves the result 2.
        QCOMPARE(dialog.result(), 2);
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::KeysTest)
#include "KeysTest.moc"

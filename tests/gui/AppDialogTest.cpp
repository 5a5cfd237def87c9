/*
 * Tests TAppDialog: buttons keep the caller's order and return their 1-based numbers, the close
 * mark returns 8, a matching default button is drawn pressed, the check box state is written back,
 * the window size follows the body and check caption, each kind gets its picture, and an error
 * shows no header. Modal runs go through RunDialog. It queues the action on a zero-delay timer and
 * then blocks in ShowDialogEx, so the action runs inside the dialog's own loop. The check state is
 * passed by reference and read after the call returns.
 */
#include "gui/base/AppDialog.h"

#include "common/LanguageController.h"
#include "gui/base/AppStyle.h"
#include "gui/base/LinkText.h"
#include "support/QtTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

namespace korvane {

namespace {

// Runs ShowDialogEx and, once the window is up, lets act close it.
int RunDialog(QObject* context, const std::function<void(TAppDialog&)>& act,
              const std::vector<std::string>& buttons, int defBtn,
              TAppDialogCheckState& checkState) {
    // The action runs only when the active modal widget is a TAppDialog.
    QTimer::singleShot(0, context, [act] {
        if (auto* dialog = qobject_cast<TAppDialog*>(QApplication::activeModalWidget())) {
            act(*dialog);
        }
    });
    return TAppDialog::ShowDialogEx(mtConfirmation, "Header", "Body", buttons, defBtn, "Check",
                                    checkState, false);
}

} // namespace

class AppDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    // Buttons read left to right in the caller's order, each at least 80 px wide with no overlap.
    // The last one ends 15 px from the right edge. Clicking Buttons()[i] returns i + 1.
    void buttonsReadInTheCallersOrderAndReturnTheirNumbers() {
        const std::vector<std::string> captions{"first", "second", "third"};
        TAppDialog dialog(mtInformation, "", "Text", captions, 0, "",
                          TAppDialogCheckState::dcsHidden, false);
        dialog.show();
        const auto& buttons = dialog.Buttons();
        QCOMPARE(buttons.size(), std::size_t{3});
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), QString::fromStdString(captions[i]));
            QVERIFY(buttons[i]->width() >= 80);
            if (i > 0) {
                QVERIFY(buttons[i - 1]->x() + buttons[i - 1]->width() <= buttons[i]->x());
            }
        }
        QCOMPARE(buttons.back()->mapTo(&dialog, QPoint(buttons.back()->width(), 0)).x(),
                 dialog.width() - 15);

        for (int number = 1; number <= 3; ++number) {
            auto state = TAppDialogCheckState::dcsHidden;
            const int result = RunDialog(
                this,
                [number](TAppDialog& shown) {
                    QTest::mouseClick(shown.Buttons()[std::size_t(number - 1)], Qt::LeftButton);
                },
                captions, 0, state);
            QCOMPARE(result, number);
        }
    }

    // The close mark and an eighth button both return 8, so a caller cannot tell them apart.
    void theCloseMarkAndTheEighthButtonBothGiveEight() {
        auto state = TAppDialogCheckState::dcsHidden;
        QCOMPARE(
            RunDialog(
                this,
                [](TAppDialog& shown) { QTest::mouseClick(shown.CloseButton(), Qt::LeftButton); },
                {"OK"}, 1, state),
            8);
        const std::vector<std::string> eight{"1", "2", "3", "4", "5", "6", "7", "8"};
        QCOMPARE(
            RunDialog(
                this,
                [](TAppDialog& shown) { QTest::mouseClick(shown.Buttons()[7], Qt::LeftButton); },
                eight, 0, state),
            8);
    }

    void onlyAMatchingDefaultButtonIsDrawnPressedUntilAButtonIsPressed() {
        // defBtn counts from 1, so 0 and 3 match neither of the two buttons: nothing is drawn
        // pressed and DefaultButton() is null.
        for (const int defBtn : {0, 1, 2, 3}) {
            TAppDialog dialog(mtWarning, "", "Text", {"A", "B"}, defBtn, "",
                              TAppDialogCheckState::dcsHidden, false);
            dialog.show();
            for (std::size_t i = 0; i < 2; ++i) {
                QCOMPARE(dialog.Buttons()[i]->isDown(), int(i) + 1 == defBtn);
            }
            QCOMPARE(dialog.DefaultButton() != nullptr, defBtn == 1 || defBtn == 2);
        }
        TAppDialog dialog(mtWarning, "", "Text", {"A", "B"}, 1, "", TAppDialogCheckState::dcsHidden,
                          false);
        dialog.show();
        // With defBtn 1, pressing button B lifts the drawn press of button A. The release finishes
        // the click cleanly.
        QTest::mousePress(dialog.Buttons()[1], Qt::LeftButton);
        QVERIFY(!dialog.Buttons()[0]->isDown());
        QTest::mouseRelease(dialog.Buttons()[1], Qt::LeftButton);
    }

    void theCheckBoxStateGoesInAndComesBack() {
        // dcsChecked shows the box ticked. Unticking it before the click comes back as
        // dcsUnchecked.
        auto state = TAppDialogCheckState::dcsChecked;
        RunDialog(
            this,
            [](TAppDialog& shown) {
                QVERIFY(shown.CheckBox()->isVisible());
                QVERIFY(shown.CheckBox()->isChecked());
                shown.CheckBox()->setChecked(false);
                QTest::mouseClick(shown.Buttons()[0], Qt::LeftButton);
            },
            {"OK"}, 1, state);
        QCOMPARE(state, TAppDialogCheckState::dcsUnchecked);

        // A hidden box stays hidden, and the state comes back unchanged.
        state = TAppDialogCheckState::dcsHidden;
        RunDialog(
            this,
            [](TAppDialog& shown) {
                QVERIFY(!shown.CheckBox()->isVisible());
                QTest::mouseClick(shown.Buttons()[0], Qt::LeftButton);
            },
            {"OK"}, 1, state);
        QCOMPARE(state, TAppDialogCheckState::dcsHidden);
    }

    // The width is 485 unless the check caption needs more. A visible check box adds 24 px of
    // height (226 becomes 250). A height of -1 means only "taller than 226" is checked, for the 20
    // wrapped 60-character words.
    void sizing_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("checkText");
        QTest::addColumn<bool>("withCheckBox");
        QTest::addColumn<bool>("wider");
        QTest::addColumn<int>("height");
        QTest::newRow("plain") << "Short text."
                               << "Do not show again" << false << false << 226;
        QTest::newRow("check box") << "Short text."
                                   << "Do not show again" << true << false << 250;
        QTest::newRow("hidden long caption")
            << "Short text." << QString(120, QLatin1Char('W')) << false << true << 226;
        QTest::newRow("long caption")
            << "Short text." << QString(120, QLatin1Char('W')) << true << true << 250;
        QTest::newRow("long body") << QString(60, QLatin1Char('x')).append(' ').repeated(20)
                                   << "Check" << false << false << -1;
    }

    void sizing() {
        QFETCH(QString, body);
        QFETCH(QString, checkText);
        QFETCH(bool, withCheckBox);
        QFETCH(bool, wider);
        QFETCH(int, height);
        TAppDialog dialog(mtInformation, "", body.toStdString(), {"OK"}, 1, checkText.toStdString(),
                          withCheckBox ? TAppDialogCheckState::dcsUnchecked
                                       : TAppDialogCheckState::dcsHidden,
                          false);
        dialog.show();
        const int captionWidth = dialog.CheckBox()->fontMetrics().horizontalAdvance(checkText);
        // When the dialog is wider, its width is the caption's pixel advance plus 50, even when
        // the box is hidden. A 600 px caption gives 650.
        QCOMPARE(dialog.width(), wider ? captionWidth + 50 : 485);
        QVERIFY(!wider || dialog.width() > 485);
        if (height > 0) {
            QCOMPARE(dialog.height(), height);
        } else {
            QVERIFY(dialog.height() > 226);
        }
    }

    void eachKindHasItsPictureAndAnUnknownKindNone() {
        // Every kind from mtWarning to mtCustom gets a non-empty, shown picture.
        for (int kind = mtWarning; kind <= mtCustom; ++kind) {
            TAppDialog dialog(kind, "", "Text", {"OK"}, 1, "", TAppDialogCheckState::dcsHidden,
                              false);
            QVERIFY(!dialog.IconPicture()->pixmap().isNull());
            QVERIFY(!dialog.IconPicture()->isHidden());
        }
        // Kind 9 is outside that range, so the picture is hidden. The last argument, true, shows
        // the "View log" link. The picture's parent stays 146 px wide either way.
        TAppDialog unknown(9, "", "Text", {"OK"}, 1, "", TAppDialogCheckState::dcsHidden, true);
        unknown.show();
        QVERIFY(unknown.IconPicture()->isHidden());
        QVERIFY(unknown.ViewLogLink()->isVisible());
        QCOMPARE(unknown.ViewLogLink()->Text(), QStringLiteral("View log"));
        QVERIFY(unknown.IconPicture()->parentWidget()->width() == 146);
    }

    void anErrorMessageShowsNoHeaderNoCheckBoxAndNoLink() {
        // An empty header hides the header line. The single button, being default 1, is drawn
        // pressed.
        TAppDialog dialog(mtError, "", "Something failed.", {"OK"}, 1, "",
                          TAppDialogCheckState::dcsHidden, false);
        dialog.show();
        QVERIFY(dialog.HeaderText()->isHidden());
        QVERIFY(!dialog.CheckBox()->isVisible());
        QVERIFY(!dialog.ViewLogLink()->isVisible());
        QVERIFY(dialog.Buttons()[0]->isDown());
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::AppDialogTest)
#include "AppDialogTest.moc"

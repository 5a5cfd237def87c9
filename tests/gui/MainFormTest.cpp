/*
 * Exercises the main window: which step page it shows, how the language bar moves with the shown
 * page, where keyboard focus starts, the setting that switches the welcome page off, and the veil
 * count across modal windows. Most cases build a TfmMain as it is; some pass MakeRecordingPage as
 * the page factory, so each step gets a TRecordingPage whose fields show what the window asked of
 * it. The cases share process-wide state (the language controller, the settings file and the
 * default message manager), so a case that changes the language or the settings sets them back
 * before it ends. Each check follows its Send directly, so the window is expected to handle the
 * messages before Send returns.
 */
#include "gui/shell/MainForm.h"

#include "app/AppMessages.h"
#include "app/AppSettings.h"
#include "common/LanguageController.h"
#include "gui/about/About.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ButtonKeys.h"
#include "gui/base/GuiMessages.h"
#include "gui/base/LinkText.h"
#include "gui/drives/DriveListItem.h"
#include "gui/drives/DrivesFrame.h"
#include "gui/results/FolderListBox.h"
#include "gui/results/ResultsFrame.h"
#include "gui/welcome/WelcomeFrame.h"
#include "scan/ScanResult.h"
#include "scan/Scanner.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace korvane {
namespace {

// A real page that records what the main window asks of it.
class TRecordingPage : public QWidget,
                       public ITranslation,
                       public IScanItemPage,
                       public IScanInfoPage {
public:
    // Parented to owner, so Qt deletes the page together with the window that made it.
    explicit TRecordingPage(QWidget* owner) : QWidget(owner) {}
    // Counts every call. Two visits to the drives page give 2, and showing the step already shown
    // adds nothing.
    void UpdateTranslation() override { ++Translations; }
    // Keeps only the last entry asked for. It stays kNoScanEntry until a rescan message arrives.
    void ScanItem(TScanEntryId entry) override { Rescanned = entry; }
    // Keeps a copy of what the results message carried, so the test can compare its result and its
    // OutOfDate flag.
    void SetScanInfo(const TResultToShow& shown) override { Shown = shown; }

    int Translations = 0;
    TScanEntryId Rescanned = kNoScanEntry;
    TResultToShow Shown;
};

// Gives null when the page is not a recording page, as for a window built without
// MakeRecordingPage.
TRecordingPage* RecordingPage(QWidget* page) {
    return dynamic_cast<TRecordingPage*>(page);
}

// Page factory handed to TfmMain. It ignores the step, so every step gets the same kind of page.
QWidget* MakeRecordingPage(TCurrentStep, QWidget* owner) {
    return new TRecordingPage(owner);
}

} // namespace

// Each slot is a case that builds its own window. Order matters only through the shared settings
// and language, which each case leaves as it found them.
class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    // The languages folder comes from the KORVANE_SOURCE_DIR environment variable. The path is set
    // before the language is chosen, so that English, against which every text here is compared,
    // is loaded from it.
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath(
            std::filesystem::path(qgetenv("KORVANE_SOURCE_DIR").toStdString()) / "languages");
        LanguageController().SetCurrentLanguage("en");
    }

    // The window opens at its own minimum size, 840 by 520, on the welcome page, and the language
    // bar lives on whichever page is shown.
    void opensOnTheWelcomePageWithTheFlagsOnIt() {
        TfmMain main;
        main.show();
        QCOMPARE(main.CurrentStep(), TCurrentStep::csWelcome);
        QCOMPARE(main.size(), QSize(840, 520));
        QCOMPARE(main.minimumSize(), QSize(840, 520));
        QVERIFY(main.windowTitle().startsWith(QStringLiteral("Korvane 1.9.0.12 - ")));
        auto* welcome = qobject_cast<TfrWelcomeFrame*>(main.StepFrame(TCurrentStep::csWelcome));
        QVERIFY(welcome != nullptr);
        QVERIFY(welcome->isVisible());
        QCOMPARE(main.LanguageBar()->parentWidget(), welcome);
        // QRect::right() is left + width - 1, so this leaves exactly 8 pixels between the bar and
        // the page's right edge.
        QCOMPARE(main.LanguageBar()->geometry().right(), welcome->width() - 8 - 1);

        // The button is found by object name. Clicking it moves to the drives page, hides the
        // welcome page and moves the bar onto the drives page.
        auto* continueButton = welcome->findChild<QPushButton*>(QStringLiteral("btnContinue"));
        QTest::mouseClick(continueButton, Qt::LeftButton);
        QCOMPARE(main.CurrentStep(), TCurrentStep::csDrives);
        QVERIFY(!welcome->isVisible());
        QVERIFY(main.StepFrame(TCurrentStep::csDrives)->isVisible());
        QCOMPARE(main.LanguageBar()->parentWidget(), main.StepFrame(TCurrentStep::csDrives));
    }

    // A newcomer who presses Return first continues: the keys start on the page's own button,
    // not on the first flag of the language bar.
    void theKeysStartOnThePagesOwnButton() {
        TfmMain main;
        main.show();
        main.activateWindow();
        // Qt sets the focus widget only once the window is active, so the focus checks wait for
        // that first.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* welcome = qobject_cast<TfrWelcomeFrame*>(main.StepFrame(TCurrentStep::csWelcome));
        QCOMPARE(QApplication::focusWidget(), welcome->ContinueButton());
        // Applied before the key is sent, so that the Return below acts on the focused Continue
        // button.
        PressFocusedButtonsOnReturn(*qApp);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(main.CurrentStep(), TCurrentStep::csDrives);
        auto* drives = qobject_cast<TfrDrivesFrame*>(main.StepFrame(TCurrentStep::csDrives));
        QVERIFY(drives != nullptr);
        // On the drives page the keys start on the first drive's scan button. With no drives
        // listed they start on the button that scans a folder.
        QCOMPARE(QApplication::focusWidget(), drives->ItemCount() > 0
                                                  ? drives->Item(0)->ScanButton()
                                                  : drives->ScanFolderButton());

        // A finished scan opens with the keys in the list of the level.
        testing::ScratchFolder tree;
        // A single 10-byte file is enough. Scan with a limit of 0 starts the walk, and Wait blocks
        // until it ends, so the result handed over is finished.
        tree.MakeFile("a/b.bin", 10);
        auto scanner = std::make_shared<TScanner>();
        scanner->Scan(tree.Path(), 0);
        scanner->Wait();
        // The results message alone switches the window to the results step, with no click on the
        // drives page.
        DefaultMessageManager().Send<TShowResultsMessage>(
            nullptr, TResultToShow{FinishedScanResult(1, tree.Path(), scanner, nullptr)});
        QCOMPARE(main.CurrentStep(), TCurrentStep::csResults);
        auto* results = qobject_cast<TfrResultsFrame*>(main.StepFrame(TCurrentStep::csResults));
        QVERIFY(results != nullptr);
        QCOMPARE(QApplication::focusWidget(), results->FolderList());
    }

    // Switched off on the welcome page, the program opens on the drives page from then on; the
    // About window brings the welcome page back, with its box still ticked.
    void theWelcomePageCanBeSwitchedOffAndBroughtBack() {
        {
            // The first window lives only in this block, so it is gone before the second one reads
            // the setting.
            TfmMain main;
            main.show();
            auto* welcome = qobject_cast<TfrWelcomeFrame*>(main.StepFrame(TCurrentStep::csWelcome));
            QVERIFY(welcome != nullptr);
            // A click on the box turns the setting off at once, without waiting for the window to
            // close.
            welcome->DontShowAgainBox()->click();
            QVERIFY(!AppSettings().ShowWelcome());
        }
        // Reading the settings file again shows that the choice was saved to disk, not only held
        // in memory.
        AppSettings().LoadSettings();
        QVERIFY(!AppSettings().ShowWelcome());
        TfmMain main;
        main.show();
        QCOMPARE(main.CurrentStep(), TCurrentStep::csDrives);
        // The About window is modal, so the click that opens it does not return until it closes. A
        // zero-time single shot runs inside its event loop and clicks the link that brings the
        // welcome page back.
        QTimer::singleShot(0, this, [] {
            auto* about = qobject_cast<TfmAbout*>(QApplication::activeModalWidget());
            QVERIFY(about != nullptr);
            QTest::mouseClick(about->WelcomePageLink(), Qt::LeftButton);
        });
        QTest::mouseClick(main.LanguageBar()->findChild<QPushButton*>(QStringLiteral("btnAbout")),
                          Qt::LeftButton);
        // Once the About window has gone, the window is on the welcome page again, although the
        // setting still says not to show it.
        QCOMPARE(main.CurrentStep(), TCurrentStep::csWelcome);
        auto* welcome = qobject_cast<TfrWelcomeFrame*>(main.StepFrame(TCurrentStep::csWelcome));
        // The box still mirrors the saved setting. Clicking it once more switches the welcome page
        // back on.
        QVERIFY(welcome->DontShowAgainBox()->isChecked());
        welcome->DontShowAgainBox()->click();
        QVERIFY(AppSettings().ShowWelcome());
        // The other cases expect a settings file that names the language alone.
        std::filesystem::remove(TAppSettings::SettingsFileName());
        // Reloading after the file is removed brings the settings back to their defaults, and
        // English is chosen again on top of them.
        AppSettings().LoadSettings();
        LanguageController().SetCurrentLanguage("en");
    }

    // The flags are named in their own languages; "?" in the chosen one.
    void theFlagsAndTheAboutButtonHaveTips() {
        // The flag tips are fixed names in each language, while the About tip is translated.
        TfmMain main;
        main.show();
        const std::pair<const char*, const char*> flags[] = {
            {"en", "English"}, {"de", "Deutsch"}, {"es", "Español"}, {"fr", "Français"}};
        // Each flag button is found by its language code as object name.
        for (const auto& [code, name] : flags) {
            auto* flag = main.LanguageBar()->findChild<QPushButton*>(QString::fromLatin1(code));
            QCOMPARE(flag->toolTip(), QString::fromUtf8(name));
        }
        auto* about = main.LanguageBar()->findChild<QPushButton*>(QStringLiteral("btnAbout"));
        QCOMPARE(about->toolTip(), QStringLiteral("About"));
        LanguageController().SetCurrentLanguage("de");
        // QTRY_COMPARE keeps processing events until the tip matches, so the retranslation may
        // land after SetCurrentLanguage returns.
        QTRY_COMPARE(about->toolTip(), QStringLiteral("Info"));
        LanguageController().SetCurrentLanguage("en");
        QTRY_COMPARE(about->toolTip(), QStringLiteral("About"));
    }

    void pagesAreMadeOnceAndKeptDetachedBetweenVisits() {
        // With recording pages, the counters and the received results show exactly what the window
        // did to each page.
        TfmMain main(nullptr, MakeRecordingPage);
        main.show();
        auto* welcome = main.StepFrame(TCurrentStep::csWelcome);
        // Pages are made on demand: the drives page does not exist until its step is first shown.
        QCOMPARE(main.StepFrame(TCurrentStep::csDrives), nullptr);

        DefaultMessageManager().Send<TChangeStepMessage>(nullptr, TCurrentStep::csDrives);
        auto* drives = main.StepFrame(TCurrentStep::csDrives);
        QVERIFY(drives != nullptr && drives->isVisible());
        QVERIFY(welcome->isHidden());
        // The hidden welcome page is kept, but it no longer shares a parent with the page on show.
        QVERIFY(welcome->parentWidget() != drives->parentWidget());

        // A trip through csSuperFetch and back reuses the same drives page. Its translation count
        // goes from 1 to 2, one for each time it was shown.
        DefaultMessageManager().Send<TChangeStepMessage>(nullptr, TCurrentStep::csSuperFetch);
        DefaultMessageManager().Send<TChangeStepMessage>(nullptr, TCurrentStep::csDrives);
        QCOMPARE(main.StepFrame(TCurrentStep::csDrives), drives);
        QCOMPARE(RecordingPage(drives)->Translations, 2);
    }

    void theShownStepAgainChangesNothing() {
        TfmMain main(nullptr, MakeRecordingPage);
        main.show();
        // Count and parent are taken before the message, so any retranslation or move caused by
        // showing the same step again would show up.
        auto* welcome = RecordingPage(main.StepFrame(TCurrentStep::csWelcome));
        const int translations = welcome->Translations;
        const auto* host = welcome->parentWidget();
        DefaultMessageManager().Send<TChangeStepMessage>(nullptr, TCurrentStep::csWelcome);
        QCOMPARE(welcome->Translations, translations);
        QCOMPARE(welcome->parentWidget(), host);
        QVERIFY(welcome->isVisible());
    }

    void aStepOutsideTheRangeHidesThePageAndShowsNone() {
        TfmMain main(nullptr, MakeRecordingPage);
        main.show();
        auto* welcome = main.StepFrame(TCurrentStep::csWelcome);
        // Neither 7 nor 0 is accepted as a step. The page on show is hidden and none takes its
        // place.
        main.SetCurrentStep(TCurrentStep{7});
        QVERIFY(welcome->isHidden());
        QCOMPARE(main.GetStepFrame(), nullptr);
        main.SetCurrentStep(TCurrentStep{0});
        // Going back to 0 from there still leaves no page.
        QCOMPARE(main.GetStepFrame(), nullptr);
    }

    void resultsAndRescanMessagesReachTheirPages() {
        TfmMain main(nullptr, MakeRecordingPage);
        main.show();
        const TResultToShow shown{
            FinishedScanResult(7, "/data/photos", std::make_shared<TScanner>(), nullptr), true};
        // The second member of TResultToShow is the OutOfDate flag, which must reach the page
        // unchanged.
        DefaultMessageManager().Send<TShowResultsMessage>(nullptr, shown);
        QCOMPARE(main.CurrentStep(), TCurrentStep::csResults);
        const auto& received = RecordingPage(main.StepFrame(TCurrentStep::csResults))->Shown;
        QCOMPARE(received.Result, shown.Result);
        QVERIFY(received.OutOfDate);

        // A rescan message switches to the drives step and hands the entry of the shown result to
        // that page.
        DefaultMessageManager().Send<TRescanMessage>(nullptr, shown.Result->Entry());
        QCOMPARE(main.CurrentStep(), TCurrentStep::csDrives);
        QCOMPARE(RecordingPage(main.StepFrame(TCurrentStep::csDrives))->Rescanned, TScanEntryId{7});
    }

    void aFlagSwitchesTheLanguageSavesItAndRetranslatesTheShownPage() {
        TfmMain main;
        main.show();
        auto* welcome = qobject_cast<TfrWelcomeFrame*>(main.StepFrame(TCurrentStep::csWelcome));
        auto* german = main.LanguageBar()->findChild<QPushButton*>(QStringLiteral("de"));
        // A click on a flag switches the language, writes it to the settings file and retranslates
        // the page on show, all before the click returns.
        QTest::mouseClick(german, Qt::LeftButton);

        QCOMPARE(QString::fromStdString(LanguageController().CurrentLanguage()),
                 QStringLiteral("de"));
        QVERIFY(welcome->RecommendText()->Text().startsWith(QStringLiteral("Damit")));
        // Read whole and in binary, so line endings and any leading bytes are compared exactly as
        // written.
        std::ifstream file(TAppSettings::SettingsFileName(), std::ios::binary);
        const std::string saved{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        // The file holds only the Language key in its section, compared byte for byte.
        QCOMPARE(saved, std::string("\xEF\xBB\xBF[Preferences]\r\nLanguage=de\r\n\r\n"));

        QTest::mouseClick(main.LanguageBar()->findChild<QPushButton*>(QStringLiteral("en")),
                          Qt::LeftButton);
        // Switching back to English retranslates the same welcome page object.
        QVERIFY(welcome->RecommendText()->Text().startsWith(QStringLiteral("To maximize")));
    }

    void theVeilLiesBeneathTheTopmostOfTwoNestedModalWindows() {
        TfmMain main;
        main.show();
        // Captured by reference: both lambdas run inside the nested dialogs' event loops, before
        // the outer ShowMsgDialog returns, so these locals are still alive.
        QWidget* duringOuter = nullptr;
        QWidget* duringInner = nullptr;
        QWidget* outerWindow = nullptr;
        QWidget* afterInner = nullptr;
        int requestsAfterInner = -1;
        int innerResult = 0;
        // Runs once the outer dialog is on screen. While only that dialog is up, the veil lies on
        // the main window.
        QTimer::singleShot(0, this, [&] {
            outerWindow = QApplication::activeModalWidget();
            duringOuter = main.FadeTarget();
            // Runs inside the inner dialog's loop. The veil has moved onto the outer dialog, the
            // window right beneath the topmost one.
            QTimer::singleShot(0, this, [&] {
                duringInner = main.FadeTarget();
                auto* inner = qobject_cast<TAppDialog*>(QApplication::activeModalWidget());
                QTest::mouseClick(inner->Buttons().front(), Qt::LeftButton);
            });
            innerResult = TAppDialog::ShowMsgDialog(mtInformation, "Inner", {"OK"}, 1, false);
            // Once the inner dialog closes, the veil is back on the main window and a single
            // request remains, the outer one.
            afterInner = main.FadeTarget();
            requestsAfterInner = main.FadeRequests();
            // Closing the outer dialog by its close button, not by OK, is what makes its result
            // differ from the inner dialog's.
            QTest::mouseClick(qobject_cast<TAppDialog*>(outerWindow)->CloseButton(),
                              Qt::LeftButton);
        });
        const int outerResult = TAppDialog::ShowMsgDialog(mtWarning, "Outer", {"OK"}, 1, false);

        QCOMPARE(duringOuter, &main);
        QVERIFY(outerWindow != nullptr);
        QCOMPARE(duringInner, outerWindow);
        QCOMPARE(innerResult, 1);
        QCOMPARE(afterInner, &main);
        QCOMPARE(requestsAfterInner, 1);
        // The close button gives 8, while clicking the OK button gave the inner dialog 1.
        QCOMPARE(outerResult, 8);
        // With both dialogs closed, the veil is lifted and the request count is back to 0.
        QCOMPARE(main.FadeTarget(), nullptr);
        QCOMPARE(main.FadeRequests(), 0);
    }

    void aDimmedFormThatGoesAwayLeavesAWorkingVeil() {
        TfmMain main;
        main.show();
        auto* dialog = new QDialog(&main);
        dialog->setModal(true);
        dialog->show();
        // The veil goes on the modal dialog above the main window, not on the main window itself.
        main.Fade(true);
        QCOMPARE(main.FadeTarget(), dialog);
        // The dialog is deleted while it still carries the veil. The withdrawal after that must
        // still clear the target.
        delete dialog;
        main.Fade(false);
        QCOMPARE(main.FadeTarget(), nullptr);
        // A fresh request afterwards veils the main window, and the pair leaves the count at 0.
        main.Fade(true);
        QCOMPARE(main.FadeTarget(), &main);
        main.Fade(false);
        QCOMPARE(main.FadeRequests(), 0);
    }

    void unpairedWithdrawalsNeverGoBelowZero() {
        TfmMain main;
        main.show();
        // A withdrawal with no request pending leaves the count at 0 rather than making it
        // negative, so the next request still veils the window.
        main.Fade(false);
        QCOMPARE(main.FadeRequests(), 0);
        main.Fade(true);
        QCOMPARE(main.FadeTarget(), &main);
        main.Fade(false);
        QCOMPARE(main.FadeTarget(), nullptr);
    }
};

} // namespace korvane

// The macro supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
KORVANE_QTEST_MAIN(korvane::MainFormTest)
#include "MainFormTest.moc"

/*
 * Tests TfmDeleteDialog: the list of paths it asks about, the check box that guards Delete, the
 * ways out while asking, a deletion run with its counts and the single way out afterwards, Enter
 * moving items to the trash, number grouping and the error colour, and the link that opens the
 * day's log. Items are TCollectedItem values made of a path, a size, a flag set true for folders
 * in these tests, and an optional identity; an identity of {1, 1}, which the path does not have,
 * makes the deletion refuse that item. DeleteToTheEnd drives a run to dmCompleted, after which
 * only Rescan closes the dialog.
 */
#include "gui/results/DeleteDialog.h"

#include "common/AppLog.h"
#include "common/LanguageController.h"
#include "common/TextDecoding.h"
#include "gui/base/AppColors.h"
#include "gui/base/AppStyle.h"
#include "gui/base/LinkText.h"
#include "platform/ItemIdentity.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace korvane {

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, writes a one-byte file and returns the path so calls can be
// chained.
fs::path MakeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "x";
    return path;
}

// The label must exist: the result of findChild is used without a check.
QString TextOf(const QDialog& dialog, const char* name) {
    return dialog.findChild<QLabel*>(name)->text();
}

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the deletion of items to its end.
void DeleteToTheEnd(TfmDeleteDialog& dialog) {
    dialog.show();
    dialog.findChild<QCheckBox*>("chkConfirm")->setChecked(true);
    dialog.findChild<QPushButton*>("btnDelete")->click();
    QTRY_COMPARE(dialog.FormMode(), TfmDeleteDialog::dmCompleted);
}

} // namespace

class DeleteDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    // The question names every path that will go; beyond five they scroll, the dialog does not
    // grow.
    void theConfirmationListsEveryPath() {
        // Eight items of 100 bytes each, every other one flagged.
        std::vector<TCollectedItem> items;
        for (int i = 0; i < 8; ++i) {
            items.push_back({std::filesystem::path("/data/item-" + std::to_string(i)).native(),
                             100,
                             i % 2 == 0,
                             {}});
        }
        TfmDeleteDialog few({items.begin(), items.begin() + 2}, 200, nullptr);
        TfmDeleteDialog many(items, 800, nullptr);
        many.show();
        QCOMPARE(many.ItemList()->count(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(many.ItemList()->item(i)->text(), QStringLiteral("/data/item-%1").arg(i));
        }
        QCOMPARE(few.ItemList()->count(), 2);
        QVERIFY(many.ItemList()->height() > few.ItemList()->height());
        QVERIFY(many.ItemList()->verticalScrollBar()->maximum() > 0);
        // Twelve copies must get the same list height as eight, because the list stops growing and
        // scrolls.
        TfmDeleteDialog more(std::vector<TCollectedItem>(12, items.front()), 1200, nullptr);
        QCOMPARE(more.ItemList()->height(), many.ItemList()->height());
    }

    void confirmationGuardsTheDeleteButtonAndCloseGivesClose() {
        // An empty list and 2048 bytes; the message must end in "2 KB".
        TfmDeleteDialog dialog({}, 2048, nullptr);
        dialog.show();
        auto* confirm = dialog.findChild<QCheckBox*>("chkConfirm");
        auto* remove = dialog.findChild<QPushButton*>("btnDelete");
        QCOMPARE(dialog.FormMode(), TfmDeleteDialog::dmConfirm);
        QVERIFY(TextOf(dialog, "txtMessage").endsWith("free up to 2 KB of your disk space."));
        // The dialog's height is the wrapped heights of message and note at their current widths,
        // plus the list's height, plus a fixed 181.
        QCOMPARE(dialog.height(),
                 qRound(dialog.findChild<QLabel*>("txtMessage")
                            ->heightForWidth(dialog.findChild<QLabel*>("txtMessage")->width()) +
                        dialog.findChild<QLabel*>("txtNote")->heightForWidth(
                            dialog.findChild<QLabel*>("txtNote")->width()) +
                        dialog.ItemList()->height() + 181.0));
        QVERIFY(!remove->isEnabled());
        confirm->setChecked(true);
        QVERIFY(remove->isEnabled());
        confirm->setChecked(false);
        QVERIFY(!remove->isEnabled());

        // close() is refused while asking; only the close mark, Cancel and Escape leave, as the
        // next slot shows.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
    }

    // Each row names the button to click, or "Escape" for the key.
    void whileItAsksTheCloseMarkCancelAndEscapeLeaveIt_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("close mark") << "btnClose";
        QTest::newRow("Cancel") << "btnCancel";
        QTest::newRow("Escape") << "Escape";
    }

    void whileItAsksTheCloseMarkCancelAndEscapeLeaveIt() {
        QFETCH(QString, way);
        TfmDeleteDialog dialog({}, 2048, nullptr);
        dialog.show();
        QCOMPARE(dialog.findChild<QPushButton*>("btnCancel")->text(), QStringLiteral("Cancel"));
        // The confirmation is ticked first, so each way out must work even with Delete enabled.
        dialog.findChild<QCheckBox*>("chkConfirm")->setChecked(true);
        if (way == "Escape") {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            dialog.findChild<QPushButton*>(way)->click();
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), TfmDeleteDialog::mrClose);
    }

    void deletingCountsAndOnlyRescanLeaves() {
        QTemporaryDir scratch;
        const fs::path root(scratch.path().toStdString());
        std::vector<TCollectedItem> items;
        for (const char* name : {"a", "b", "c"}) {
            items.push_back({MakeFile(root / name).native(), 1, false, std::nullopt});
        }
        // A path that does not exist is passed next to three real files; the expected counts below
        // are still 3, 3 and 0.
        items.push_back({(root / "gone").native(), 1, false, std::nullopt});
        TfmDeleteDialog dialog(items, 3, nullptr);
        dialog.show();
        dialog.findChild<QCheckBox*>("chkConfirm")->setChecked(true);
        dialog.findChild<QPushButton*>("btnDelete")->click();
        // Once deletion has started, Close and Cancel are hidden and Escape does nothing.
        QVERIFY(dialog.FormMode() != TfmDeleteDialog::dmConfirm);
        QVERIFY(!dialog.findChild<QPushButton*>("btnClose")->isVisible());
        QVERIFY(!dialog.findChild<QPushButton*>("btnCancel")->isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());

        QTRY_COMPARE(dialog.FormMode(), TfmDeleteDialog::dmCompleted);
        QCOMPARE(dialog.height(), 326);
        QCOMPARE(TextOf(dialog, "txtTotalValue"), QStringLiteral("3"));
        QCOMPARE(TextOf(dialog, "txtDeletedValue"), QStringLiteral("3"));
        QCOMPARE(TextOf(dialog, "txtErrorsValue"), QStringLiteral("0"));
        QCOMPARE(TextOf(dialog, "txtOperation"), QStringLiteral("Operation completed"));

        // After completion neither close(), done(mrClose) nor Escape hides the dialog; only Rescan
        // does, with mrContinue.
        QVERIFY(!dialog.close());
        dialog.done(TfmDeleteDialog::mrClose);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        dialog.findChild<QPushButton*>("btnRescan")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), TfmDeleteDialog::mrContinue);
        // Every real file has been removed from the folder.
        QVERIFY(fs::is_empty(root));
    }

    // Enter moves to the trash without the confirmation a permanent deletion needs, whichever
    // button has the focus; each item counts once and keeps its files in the trash.
    void enterMovesTheItemsToTheTrashAndCountsItems() {
        testing::ScratchFolder scratch;
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        // The trash is put into the scratch folder, since the user's trash lives under
        // XDG_DATA_HOME, and the old value is put back once the run completes.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((scratch.Path() / "data").string()));
        const auto folder = MakeFile(scratch.Path() / "folder/a").parent_path();
        MakeFile(folder / "b");
        const auto file = MakeFile(scratch.Path() / "file");
        // The folder carries its real identity, but the file carries {1, 1}, so the file is
        // refused and kept.
        TfmDeleteDialog dialog({{folder.native(), 2, true, platform::ReadItemIdentity(folder)},
                                {file.native(), 1, false, platform::TItemIdentity{1, 1}}},
                               3, nullptr);
        dialog.show();
        auto* trash = dialog.findChild<QPushButton*>("btnTrash");
        QCOMPARE(trash->text(), QStringLiteral("Move to Trash"));
        QVERIFY(trash->isDefault() && trash->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>("btnDelete")->isEnabled());
        // Focus goes to Cancel to show that Enter still triggers the default Trash button.
        dialog.findChild<QPushButton*>("btnCancel")->setFocus();
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTRY_COMPARE(dialog.FormMode(), TfmDeleteDialog::dmCompleted);
        qputenv("XDG_DATA_HOME", data);

        QCOMPARE(dialog.DeleteMode(), TDeleteMode::ToTrash);
        QCOMPARE(TextOf(dialog, "txtTotal"), QStringLiteral("Total items"));
        QCOMPARE(TextOf(dialog, "txtDeleted"), QStringLiteral("Moved to the trash"));
        // The total is 2 items although the folder holds 2 files and the file 1: each item counts
        // once.
        QCOMPARE(TextOf(dialog, "txtTotalValue"), QStringLiteral("2"));
        QVERIFY(fs::exists(file));
#ifdef _WIN32
        if (testing::RunningUnderWine()) {
            // Wine's recycle bin answers E_NOTIMPL: both items are refused, and stay.
            QCOMPARE(TextOf(dialog, "txtDeletedValue"), QStringLiteral("0"));
            QCOMPARE(TextOf(dialog, "txtErrorsValue"), QStringLiteral("2"));
            QVERIFY(fs::exists(folder / "b"));
            dialog.findChild<QPushButton*>("btnRescan")->click();
            return;
        }
#endif
        QCOMPARE(TextOf(dialog, "txtDeletedValue"), QStringLiteral("1"));
        QCOMPARE(TextOf(dialog, "txtErrorsValue"), QStringLiteral("1"));
        QVERIFY(!fs::exists(folder));
#ifndef _WIN32
        QVERIFY(fs::exists(scratch.Path() / "data/Trash/files/folder/b"));
#endif
        dialog.findChild<QPushButton*>("btnRescan")->click();
    }

    // 1234 files must be shown as "1 234", and the errors value turns the error colour only when
    // it is non-zero.
    void countsAreGroupedAndErrorsAreRedOnlyWhenThereAreAny() {
        struct TCase {
            int Files;
            bool Refused;
            QString Total;
            QString Errors;
            QRgb ErrorsColor;
        };
        const TCase cases[] = {
            {1234, false, QStringLiteral("1 234"), QStringLiteral("0"), colors::kSilverText},
            {1, true, QStringLiteral("1"), QStringLiteral("1"), colors::kErrorText},
        };
        for (const auto& c : cases) {
            // A fresh scratch folder per case, so the 1234 files of one case do not reach the
            // next.
            testing::ScratchFolder scratch;
            for (int i = 0; i < c.Files; ++i) {
                scratch.MakeFile(fs::path("many") / std::to_string(i), 1);
            }
            // An identity the path does not have any more: the deletion refuses the item.
            const auto identity = c.Refused ? std::optional(platform::TItemIdentity{1, 1})
                                            : platform::ReadItemIdentity(scratch.Path() / "many");
            TfmDeleteDialog dialog({{(scratch.Path() / "many").native(), c.Files, true, identity}},
                                   c.Files, nullptr);
            DeleteToTheEnd(dialog);
            QCOMPARE(TextOf(dialog, "txtTotalValue"), c.Total);
            QCOMPARE(TextOf(dialog, "txtErrorsValue"), c.Errors);
            QCOMPARE(dialog.findChild<QLabel*>("txtErrorsValue")
                         ->palette()
                         .color(QPalette::WindowText)
                         .rgba(),
                     c.ErrorsColor);
            dialog.findChild<QPushButton*>("btnRescan")->click();
        }
    }

    void theFinishedDialogOpensTheDayLogThatNamesEachFailure() {
#if defined(_WIN32)
        QSKIP("The desktop's opener is stood in for through PATH, which only Linux looks it up in");
#endif
        testing::ScratchFolder scratch;
        // Logging at level All into the scratch folder, so the refusal is written to the day's
        // log.
        AppLog().Initialize("Korvane", "kvx", scratch.MakeFolder("logs"), 0, TLogLevel::All);
        const auto opened = scratch.Path() / "opened";
        const auto opener = scratch.MakeFolder("bin") / "xdg-open";
        std::ofstream(opener, std::ios::binary)
            << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
        // owner_all includes execute, which the script needs to be run.
        fs::permissions(opener, fs::perms::owner_all);
        const QByteArray path = qgetenv("PATH");
        // The scratch bin folder goes first on PATH, so it is found before the system's opener.
        qputenv("PATH", QByteArray::fromStdString((scratch.Path() / "bin").string() + ":") + path);

        const auto refused = scratch.MakeFile("kept.txt", 1);
        // The {1, 1} identity makes the deletion refuse this file, so the log has a failure to
        // name.
        TfmDeleteDialog dialog({{refused.native(), 1, false, platform::TItemIdentity{1, 1}}}, 1,
                               nullptr);
        auto* link = dialog.ViewLogLink();
        dialog.show();
        // The link stays hidden until the deletion has completed.
        QVERIFY(!link->isVisible());
        DeleteToTheEnd(dialog);
        QVERIFY(link->isVisible());
        QCOMPARE(link->Text(), QStringLiteral("View log"));
        // Emitting LinkClick triggers the same handler a user's click on the link would.
        emit link->LinkClick();
        qputenv("PATH", path);

        // The opener is started and left to run on its own.
        const auto logFile = AppLog().LogFileName();
        QTRY_COMPARE(QString::fromStdString(ReadAll(opened)),
                     QString::fromStdString(logFile.string()));
        const auto log = DecodeTextBytes(ReadAll(logFile));
        // Logging is set to None after the log has been read, so nothing more is written into the
        // scratch folder.
        AppLog().Initialize("Korvane", "kvx", scratch.Path() / "logs", 0, TLogLevel::None);
        // On failure the whole log is printed, to show what it named instead.
        QVERIFY2(log.find("Not deleted: " + refused.string()) != std::string::npos, log.c_str());
        QVERIFY(fs::exists(refused));
        dialog.findChild<QPushButton*>("btnRescan")->click();
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::DeleteDialogTest)
#include "DeleteDialogTest.moc"

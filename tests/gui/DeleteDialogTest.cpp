#include "scan/gui/DeleteDialog.h"

#include "common/LanguageController.h"
#include "ui/gui/AppStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

namespace korvane {

namespace {

namespace fs = std::filesystem;

fs::path MakeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "x";
    return path;
}

QString TextOf(const QDialog& dialog, const char* name) {
    return dialog.findChild<QLabel*>(name)->text();
}

} // namespace

class DeleteDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    void confirmationGuardsTheDeleteButtonAndCloseGivesClose() {
        TfmDeleteDialog dialog({}, 2048, nullptr);
        dialog.show();
        auto* confirm = dialog.findChild<QCheckBox*>("chkConfirm");
        auto* remove = dialog.findChild<QPushButton*>("btnDelete");
        QCOMPARE(dialog.FormMode(), TfmDeleteDialog::dmConfirm);
        QVERIFY(TextOf(dialog, "txtMessage").endsWith("free up to 2 KB of your disk space."));
        QCOMPARE(dialog.height(),
                 qRound(dialog.findChild<QLabel*>("txtMessage")
                            ->heightForWidth(dialog.findChild<QLabel*>("txtMessage")->width()) +
                        dialog.findChild<QLabel*>("txtNote")->heightForWidth(
                            dialog.findChild<QLabel*>("txtNote")->width()) +
                        181.0));
        QVERIFY(!remove->isEnabled());
        confirm->setChecked(true);
        QVERIFY(remove->isEnabled());
        confirm->setChecked(false);
        QVERIFY(!remove->isEnabled());

        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        dialog.findChild<QPushButton*>("btnClose")->click();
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
        items.push_back({(root / "gone").native(), 1, false, std::nullopt});
        TfmDeleteDialog dialog(items, 3, nullptr);
        dialog.show();
        dialog.findChild<QCheckBox*>("chkConfirm")->setChecked(true);
        dialog.findChild<QPushButton*>("btnDelete")->click();
        QVERIFY(dialog.FormMode() != TfmDeleteDialog::dmConfirm);
        QVERIFY(!dialog.findChild<QPushButton*>("btnClose")->isVisible());

        QTRY_COMPARE(dialog.FormMode(), TfmDeleteDialog::dmCompleted);
        QCOMPARE(dialog.height(), 326);
        QCOMPARE(TextOf(dialog, "txtTotalValue"), QStringLiteral("3"));
        QCOMPARE(TextOf(dialog, "txtDeletedValue"), QStringLiteral("3"));
        QCOMPARE(TextOf(dialog, "txtErrorsValue"), QStringLiteral("0"));
        QCOMPARE(TextOf(dialog, "txtOperation"), QStringLiteral("Operation completed"));

        QVERIFY(!dialog.close());
        dialog.done(TfmDeleteDialog::mrClose);
        QVERIFY(dialog.isVisible());
        dialog.findChild<QPushButton*>("btnRescan")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), TfmDeleteDialog::mrContinue);
        QVERIFY(fs::is_empty(root));
    }
};

} // namespace korvane

QTEST_MAIN(korvane::DeleteDialogTest)
#include "DeleteDialogTest.moc"

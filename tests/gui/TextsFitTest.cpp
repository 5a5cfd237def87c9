#include "app/AppMessages.h"
#include "common/LanguageController.h"
#include "gui/about/About.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ElidedLabels.h"
#include "gui/drives/DrivesFrame.h"
#include "gui/duplicates/DuplicatesWindow.h"
#include "gui/filetypes/FileTypesWindow.h"
#include "gui/results/DeleteDialog.h"
#include "gui/shell/MainForm.h"
#include "scan/ScanResult.h"
#include "scan/Scanner.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTextDocument>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

namespace korvane {

namespace {

namespace fs = std::filesystem;

// The room a text control needs for its text, whole: for a wrapping label the height of its
// lines at its width, else the width and height of its text and frame.
QSize NeededSize(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->wordWrap()) {
            return {0, label->heightForWidth(label->width())};
        }
        // Worked out here: a label's size hint is kept from before its size was last fixed.
        QSize text;
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            text = document.size().toSize();
        } else {
            text = label->fontMetrics().size(0, label->text());
        }
        const auto margins = label->contentsMargins();
        return text + QSize(margins.left() + margins.right() + 2 * label->margin(),
                            margins.top() + margins.bottom() + 2 * label->margin());
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        return box->sizeHint();
    }
    // A button's frame and padding are the style sheet's; what must fit is its text and icon.
    const auto* button = qobject_cast<const QPushButton*>(control);
    const auto metrics = button->fontMetrics();
    int width = metrics.horizontalAdvance(button->text());
    if (!button->icon().isNull()) {
        width += button->iconSize().width() + 4;
    }
    return {width, metrics.height()};
}

bool HasText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return !label->text().isEmpty() && label->pixmap().isNull();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return !button->text().isEmpty();
    }
    return false;
}

bool IsScrolledView(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area != nullptr && area->viewport() == widget;
}

// The part of a control its window shows: its rectangle cut by every widget around it up to the
// window or to the view of a scrolled area, where scrolling shows the rest.
QRect ShownPart(const QWidget* control) {
    QRect shown = control->rect();
    QPoint offset;
    for (const QWidget* widget = control;
         widget->parentWidget() != nullptr && !widget->isWindow() &&
         !IsScrolledView(widget->parentWidget());
         widget = widget->parentWidget()) {
        offset += widget->pos();
        shown &= widget->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

// Every label, button and box of the window whose text is cut: by its own size or by the widgets
// around it. Labels made to elide their text (paths, names) are left out.
QStringList CutTexts(const QWidget* window, const QString& where) {
    QStringList cut;
    for (const auto* control : window->findChildren<QWidget*>()) {
        if (!control->isVisible() || !HasText(control) ||
            qobject_cast<const TElidedLabel*>(control) != nullptr ||
            qobject_cast<const TCalloutLabel*>(control) != nullptr) {
            continue;
        }
        const auto needed = NeededSize(control);
        const auto shown = ShownPart(control);
        if (needed.width() > shown.width() || needed.height() > shown.height()) {
            const auto* label = qobject_cast<const QLabel*>(control);
            const auto* button = qobject_cast<const QAbstractButton*>(control);
            QTextDocument text;
            text.setHtml(label != nullptr ? label->text() : button->text());
            cut << QStringLiteral("%1, %2 \"%3\": needs %4x%5, shows %6x%7")
                       .arg(where, control->objectName(), text.toPlainText())
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(shown.width())
                       .arg(shown.height());
        }
    }
    return cut;
}

} // namespace

// Each page and window in each language, in the main window at its smallest size (and, as a
// second ctest entry, on a screen scaled by one and a half): no text that should show whole is
// cut.
class TextsFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath(
            fs::path(qgetenv("KORVANE_SOURCE_DIR").toStdString()) / "languages");
        QVERIFY(LanguageController().SupportedLanguages().size() >= 4);
        FTree = std::make_unique<testing::ScratchFolder>();
        for (const char* name : {"Documents", "Pictures", "Music", "Videos", "Downloads"}) {
            FTree->MakeFile(std::string(name) + "/file.bin", 4096);
        }
        FTree->MakeFile("notes.txt", 1000);
    }

    void cleanupTestCase() { LanguageController().SetCurrentLanguage("en"); }

    void everyTextShowsWhole_data() {
        QTest::addColumn<QString>("language");
        for (const auto& [code, name] : LanguageController().SupportedLanguages()) {
            QTest::newRow(code.c_str()) << QString::fromStdString(code);
        }
    }

    void everyTextShowsWhole() {
        QFETCH(QString, language);
        LanguageController().SetCurrentLanguage(language.toStdString());
        TfmMain main;
        main.show();
        main.resize(main.minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QStringList cut;
        const auto look = [&](const QString& where) {
            QApplication::processEvents();
            cut << CutTexts(&main, where);
        };
        main.SetCurrentStep(TCurrentStep::csWelcome);
        look(QStringLiteral("welcome"));

        main.SetCurrentStep(TCurrentStep::csDrives);
        auto* drives = qobject_cast<TfrDrivesFrame*>(main.StepFrame(TCurrentStep::csDrives));
        QVERIFY(drives != nullptr);
        look(QStringLiteral("drives"));
        drives->SettingsButton()->click();
        auto* slider = drives->FileSizeTrackBar();
        for (int step = slider->minimum(); step <= slider->maximum(); ++step) {
            slider->setValue(step);
            look(QStringLiteral("drives settings, size step %1").arg(step));
        }
        slider->setValue(slider->minimum());
        drives->SettingsButton()->click();

        main.SetCurrentStep(TCurrentStep::csDefaultFolders);
        look(QStringLiteral("standard folders"));

        auto scanner = std::make_shared<TScanner>();
        scanner->Scan(FTree->Path(), 0);
        scanner->Wait();
        QVERIFY(scanner->ScanDone());
        DefaultMessageManager().Send<TShowResultsMessage>(
            nullptr, TResultToShow{FinishedScanResult(1, FTree->Path(), scanner, nullptr)});
        QCOMPARE(main.CurrentStep(), TCurrentStep::csResults);
        look(QStringLiteral("results"));

        TfmAbout about(&main, true);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QApplication::processEvents();
        cut << CutTexts(&about, QStringLiteral("About"));

        TfmDeleteDialog confirm({{(FTree->Path() / "Music").native(), 4096, true, std::nullopt}},
                                4096, &main);
        confirm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&confirm));
        QApplication::processEvents();
        cut << CutTexts(&confirm, QStringLiteral("delete question"));

        TAppDialog message(mtConfirmation, "", "Do you want to save changes?",
                           {"Yes", "No", "Cancel"}, 1, "Don't show this page again",
                           TAppDialogCheckState::dcsUnchecked, true, &main);
        message.show();
        QVERIFY(QTest::qWaitForWindowExposed(&message));
        QApplication::processEvents();
        cut << CutTexts(&message, QStringLiteral("message"));

        // The windows of what fills a folder, their searches done.
        const auto nowhere = [](const TNativeString&, std::int64_t) {};
        TfmFileTypes types(FTree->Path().native(), {}, nowhere, &main);
        types.show();
        types.Start();
        QTRY_VERIFY(!types.Counting());
        cut << CutTexts(&types, QStringLiteral("file types"));
        TfmDuplicates duplicates(FTree->Path().native(),
                                 {nowhere, [](const TNativeString&) { return false; }}, &main);
        duplicates.show();
        duplicates.Start();
        QTRY_VERIFY(!duplicates.Searching());
        cut << CutTexts(&duplicates, QStringLiteral("duplicates"));

        QVERIFY2(cut.isEmpty(), qPrintable(QLatin1Char('\n') + cut.join(QLatin1Char('\n'))));
    }

    // Switched with a flag while a page shows, the page lays its texts out again for the new
    // language, as it does when it opens in it.
    void aFlagRelaysTheShownPageOut() {
        LanguageController().SetCurrentLanguage("en");
        TfmMain main;
        main.show();
        main.resize(main.minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QStringList cut;
        for (const auto step :
             {TCurrentStep::csWelcome, TCurrentStep::csDrives, TCurrentStep::csDefaultFolders}) {
            main.SetCurrentStep(step);
            for (const auto& [code, name] : LanguageController().SupportedLanguages()) {
                auto* flag =
                    main.LanguageBar()->findChild<QPushButton*>(QString::fromStdString(code));
                QVERIFY(flag != nullptr);
                flag->click();
                QApplication::processEvents();
                cut << CutTexts(&main, QStringLiteral("step %1 switched to %2")
                                           .arg(int(step))
                                           .arg(QString::fromStdString(code)));
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(QLatin1Char('\n') + cut.join(QLatin1Char('\n'))));
    }

private:
    std::unique_ptr<testing::ScratchFolder> FTree;
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::TextsFitTest)
#include "TextsFitTest.moc"

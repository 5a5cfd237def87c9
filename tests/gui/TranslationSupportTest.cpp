/*
 * Checks that translating a widget tree switches the texts of its label, button and check box with
 * each language and brings them back to the English they were written in. It also checks that a
 * translated text's CRLF pairs come out as plain line breaks. Each step sets the current language
 * on the shared controller before it calls TranslateTextObjects on the root, and the comparisons
 * after it rely on that order.
 */
#include "gui/base/TranslationSupport.h"

#include "common/LanguageController.h"
#include "support/QtTestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <filesystem>

namespace korvane {

class TranslationSupportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The translation files are read from the source tree's languages folder, named by an
        // environment variable.
        LanguageController().SetLanguagesPath(
            std::filesystem::path(qgetenv("KORVANE_SOURCE_DIR").toStdString()) / "languages");
    }

    void textsOnScreenFollowEverySwitchAndComeBackToEnglish() {
        QWidget root;
        auto* layout = new QVBoxLayout(&root);
        auto* label = new QLabel(QStringLiteral("Scan Folder"));
        auto* button = new QPushButton(QStringLiteral("Cancel"));
        auto* check = new QCheckBox(QStringLiteral("Do not show again"));
        // The rich-text label is checked only at the end: after two switches and the return to
        // English, its markup must be as written.
        auto* composed = new QLabel(QStringLiteral("<b>Scan Folder</b>"));
        composed->setTextFormat(Qt::RichText);
        for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(button),
                                static_cast<QWidget*>(check), static_cast<QWidget*>(composed)}) {
            layout->addWidget(widget);
        }

        LanguageController().SetCurrentLanguage("de");
        TranslateTextObjects(&root);
        QCOMPARE(label->text(), QStringLiteral("Ordner scannen"));
        QCOMPARE(button->text(), Tr("Cancel"));
        // Without this, the Tr comparison above would also pass if German had no entry and both
        // sides stayed English.
        QVERIFY(button->text() != QStringLiteral("Cancel"));

        LanguageController().SetCurrentLanguage("fr");
        TranslateTextObjects(&root);
        QCOMPARE(label->text(), QStringLiteral("Analyser un dossier"));
        QCOMPARE(check->text(), Tr("Do not show again"));

        LanguageController().SetCurrentLanguage("en");
        TranslateTextObjects(&root);
        QCOMPARE(label->text(), QStringLiteral("Scan Folder"));
        QCOMPARE(button->text(), QStringLiteral("Cancel"));
        QCOMPARE(check->text(), QStringLiteral("Do not show again"));
        QCOMPARE(composed->text(), QStringLiteral("<b>Scan Folder</b>"));
    }

    void translatedLineBreaksShowAsPlainLineBreaks() {
        // English is set first, so the result doesn't hang on the language an earlier test left
        // current.
        LanguageController().SetCurrentLanguage("en");
        QCOMPARE(Tr("One\r\nTwo"), QStringLiteral("One\nTwo"));
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::TranslationSupportTest)
#include "TranslationSupportTest.moc"

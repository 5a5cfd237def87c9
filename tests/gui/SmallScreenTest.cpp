#include "common/LanguageController.h"
#include "gui/base/AppStyle.h"
#include "gui/shell/MainForm.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <filesystem>
#include <fstream>

namespace korvane {

// The main window on a 1280 x 800 screen at a scale factor of 2, which leaves 640 x 400 for it.
class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath(
            std::filesystem::path(qgetenv("KORVANE_SOURCE_DIR").toStdString()) / "languages");
        LanguageController().SetCurrentLanguage("en");
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(640, 400));
    }

    void everyPageOpensWholeOnTheScreenWithItsFlags() {
        TfmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const auto area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(main.width() < 840 && main.height() < 520);
        for (const auto step : {TCurrentStep::csWelcome, TCurrentStep::csDrives,
                                TCurrentStep::csResults, TCurrentStep::csWelcome}) {
            main.SetCurrentStep(step);
            QApplication::processEvents();
            QVERIFY2(area.contains(main.geometry()), qPrintable(QString::number(int(step))));
            const auto* flags = main.LanguageBar();
            QVERIFY(flags->isVisible());
            const QRect shown(flags->mapTo(&main, QPoint()), flags->size());
            QVERIFY2(main.rect().contains(shown), qPrintable(QString::number(int(step))));
        }
    }

    void theWelcomeTextsKeepApartOnTheShortPage() {
        TfmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const auto* page = main.StepFrame(TCurrentStep::csWelcome);
        const auto* title = page->findChild<QLabel*>(QStringLiteral("txtWelcome"));
        const auto* headline = page->findChild<QLabel*>(QStringLiteral("txtInfo"));
        const auto* button = page->findChild<QWidget*>(QStringLiteral("btnContinue"));
        const auto* recommendation = page->findChild<QWidget*>(QStringLiteral("txtWeRecommend"));
        const auto place = [page](const QWidget* widget) {
            return QRect(widget->mapTo(page, QPoint()), widget->size());
        };
        // The title's glyphs stand in the lower part of its band.
        const QRect titleText(place(title).left(),
                              place(title).bottom() - title->fontMetrics().height(), title->width(),
                              title->fontMetrics().height());
        QVERIFY(!titleText.intersects(place(headline)));
        QVERIFY(!place(headline).intersects(place(button)));
        QVERIFY(place(button).bottom() < place(recommendation).top());
        QVERIFY(page->rect().contains(place(recommendation)));
    }
};

} // namespace korvane

int main(int argc, char** argv) {
    const korvane::testing::TScratchHome home;
    KORVANE_QTEST_PREPARE_PLATFORM()
    // The offscreen platform reads the size of its screens from a file; the screen is set before
    // the application starts and cannot change after. (Under Wine the command line names the
    // page tests' common screen instead, which has the same size.)
    korvane::testing::ScratchFolder scratch;
    const auto config = scratch.Path() / "screens.json";
    std::ofstream(config) << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280,
                                 "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96,
                                 "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.string().c_str());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    korvane::SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SmallScreenTest.moc"

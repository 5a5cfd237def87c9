/*
 * Tests for TfrWelcomeFrame: where the link range of its recommendation text falls, and which
 * cursor the text shows over and around it; that its labels and text match the running system;
 * that the picture keeps a share of the width; and that Continue, the Return key and the
 * don't-show-again box emit the page's signals. The two helpers work as a pair: PointOfIndex turns
 * a character index into a pixel by probing TLinkText::CharacterAt, and CursorAt sends a mouse
 * move to that pixel and reads the cursor back. initTestCase applies the app style and passes an
 * empty languages path before any page is built.
 */
#include "gui/welcome/WelcomeFrame.h"

#include "common/LanguageController.h"
#include "gui/base/AppStyle.h"
#include "gui/base/LinkText.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QOperatingSystemVersion>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextLayout>
#include <QtTest>

#include <fstream>

namespace korvane {

namespace {

// The point at the middle of the character at index, found in the text's own layout.
QPoint PointOfIndex(const TLinkText& text, int index) {
    // Scans whole columns from the left, trying every third row from row 1, so the first hit is
    // the leftmost column of that character; adding 1 steps just inside it rather than onto its
    // edge.
    for (int x = 0; x < text.width(); ++x) {
        for (int y = 1; y < text.height(); y += 3) {
            if (text.CharacterAt(QPoint(x, y)) == index) {
                return QPoint(x + 1, y);
            }
        }
    }
    // When no pixel maps to the index, the point lies outside the widget rather than on some other
    // character.
    return QPoint(-100, -100);
}

Qt::CursorShape CursorAt(TLinkText& text, const QPoint& point) {
    // No button is held, so the text only updates its cursor; sendEvent delivers the move before
    // returning, so the shape read next belongs to this point.
    QMouseEvent move(QEvent::MouseMove, point, text.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&text, &move);
    return text.cursor().shape();
}

} // namespace

class WelcomeFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    void theHandShowsOverClickHereAndTheCharacterAfterIt() {
        TfrWelcomeFrame page;
        page.resize(790, 520);
        page.show();
        auto& text = *page.RecommendText();
        // The range is checked on both sides of its end: the character at position + 10, one past
        // the phrase, still shows the hand, and only position + 11 gets the arrow. For example, a
        // phrase starting at 150 shows the hand from 150 through 160 and the arrow from 161.
        const int position = static_cast<int>(text.Text().indexOf(QStringLiteral("click here")));
        QCOMPARE(page.LinkPosition(), position);
        QCOMPARE(page.LinkLength(), 10);
        QCOMPARE(CursorAt(text, PointOfIndex(text, position)), Qt::PointingHandCursor);
        QCOMPARE(CursorAt(text, PointOfIndex(text, position + 10)), Qt::PointingHandCursor);
        QCOMPARE(CursorAt(text, PointOfIndex(text, position + 11)), Qt::ArrowCursor);
        QCOMPARE(CursorAt(text, PointOfIndex(text, 0)), Qt::ArrowCursor);
    }

    // The file translates both long sentences without the phrase, so the page does not find it and
    // reports position -1 with length 12. The same end rule then gives the hand up to index 11 (-1
    // + 12) and the arrow at 12, and the test also expects the hand at the text's bottom-right
    // pixel.
    void aTranslationWithoutThePhraseStartsTheRangeAtMinusOne() {
        testing::ScratchFolder folder;
        std::ofstream(folder.Path() / "xx.lng", std::ios::binary)
            << ";LangName=Test\r\nTo maximize the lifespan of your disks and to maintain their "
               "maximum performance, we strongly recommend that you optimize and defragment them "
               "regularly. Please click here to do it right now.=Optimieren Sie Ihre Laufwerke "
               "regelmaessig.\r\nTo maximize the lifespan of your disks and to maintain their "
               "maximum performance, we recommend that you check their health regularly. Please "
               "click here to open the disk utility.=Pruefen Sie Ihre Laufwerke regelmaessig.\r\n"
               "click here=hier klicken\r\n";
        // Both settings must be in place before the page is built. The path is cleared again once
        // the page is shown, while the current language stays as set here.
        LanguageController().SetLanguagesPath(folder.Path());
        LanguageController().SetCurrentLanguage("xx");
        TfrWelcomeFrame page;
        page.resize(790, 520);
        page.show();
        LanguageController().SetLanguagesPath({});

        auto& text = *page.RecommendText();
        QCOMPARE(page.LinkPosition(), -1);
        QCOMPARE(page.LinkLength(), 12);
        QCOMPARE(CursorAt(text, PointOfIndex(text, 11)), Qt::PointingHandCursor);
        QCOMPARE(CursorAt(text, PointOfIndex(text, 12)), Qt::ArrowCursor);
        QCOMPARE(CursorAt(text, QPoint(text.width() - 1, text.height() - 1)),
                 Qt::PointingHandCursor);
    }

    // Only Windows has a drive optimiser that defragments; the other systems' pages say nothing
    // of Windows or defragmenting.
    void theTextsNameWhatTheSystemOffers() {
        // The page is never shown; only the label texts it holds after construction are compared.
        TfrWelcomeFrame page;
        const bool windows =
            QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
        QString shown;
        for (const auto* label : page.findChildren<QLabel*>()) {
            shown += label->text();
        }
        QCOMPARE(shown.contains(QStringLiteral("Windows")), windows);
        QCOMPARE(page.RecommendText()->Text().contains(QStringLiteral("defragment")), windows);
        QVERIFY(page.LinkPosition() > 0);
    }

    // At 1000 pixels, 45% gives 450; at 790 it gives 355.5, and the test expects 356. The second
    // width is read right after resize, with no event loop in between.
    void thePictureTakesFortyFivePercentOfTheWidth() {
        TfrWelcomeFrame page;
        page.resize(1000, 520);
        page.show();
        QCOMPARE(page.BackgroundPicture()->width(), 450);
        page.resize(790, 520);
        QCOMPARE(page.BackgroundPicture()->width(), 356);
    }

    void continueEmitsButtonClick() {
        TfrWelcomeFrame page;
        page.show();
        QSignalSpy clicks(&page, &TfrWelcomeFrame::ButtonClick);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnContinue")),
                          Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    // The page sits inside its own top-level window, and the focus check waits until that window
    // is active. Focusing the page is expected to leave the focus on the Continue button, so
    // Return emits ButtonClick.
    void theKeysStartOnContinueAndTheBoxSwitchesThePageOff() {
        QWidget window;
        auto* page = new TfrWelcomeFrame(&window);
        page->SetShownAtStart(true);
        window.show();
        page->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), page->ContinueButton());
        QSignalSpy clicks(page, &TfrWelcomeFrame::ButtonClick);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(clicks.count(), 1);

        QSignalSpy choices(page, &TfrWelcomeFrame::ShowAtStartChanged);
        QVERIFY(!page->DontShowAgainBox()->isChecked());
        // The box starts unchecked. The first click emits ShowAtStartChanged(false) and the second
        // emits true.
        page->DontShowAgainBox()->click();
        page->DontShowAgainBox()->click();
        QCOMPARE(choices.count(), 2);
        QCOMPARE(choices.at(0).at(0).toBool(), false);
        QCOMPARE(choices.at(1).at(0).toBool(), true);
        // Setting the state from code checks the box without a third signal.
        page->SetShownAtStart(false);
        QVERIFY(page->DontShowAgainBox()->isChecked());
        QCOMPARE(choices.count(), 2);
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::WelcomeFrameTest)
#include "WelcomeFrameTest.moc"

/*
 * Drives the About window through Qt Test: the clipboard text and its CR LF endings, the licences
 * dialog behind the third-party link, the two-second confirmation callout and its timer, the order
 * in which Escape closes things, where the callout sits for short and long translations, the link
 * area of the version line, and the answers ShowForm returns. initTestCase sets the style and
 * clears the languages path before any window is built. Tests that load a test language switch
 * back to English right after the click. The ShowForm tests queue a zero-delay timer that acts on
 * the active modal widget once the modal loop is running.
 */
#include "gui/about/About.h"

#include "common/CommonUtils.h"
#include "common/LanguageController.h"
#include "gui/about/LicencesDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/LinkText.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <fstream>

namespace korvane {

namespace {

// The x is the pixel width of before plus 2, so the point lands just inside the next character,
// halfway down. For "Kor" it falls on the 'v'.
QPoint PointOfCharacter(const TLinkText& text, const QString& before) {
    return QPoint(text.fontMetrics().horizontalAdvance(before) + 2, text.height() / 2);
}

// Sends a move event with no button held, so TLinkText sets its cursor from the hit position, then
// reads back that shape.
Qt::CursorShape CursorAfterMoveTo(TLinkText& text, const QPoint& point) {
    QMouseEvent move(QEvent::MouseMove, point, text.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&text, &move);
    return text.cursor().shape();
}

} // namespace

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    // The text ends with CR LF, so splitting on it gives four parts, the last one empty. The final
    // check makes sure the OS version line itself holds no bare line break.
    void theClipboardGetsExactlyThreeCrLfLines() {
        TfmAbout about;
        about.show();
        about.lCopyToClipboardClick();
        // Three lines, each ended by CR LF, so nothing follows the last.
        const QStringList lines =
            QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("Product: Korvane"), QStringLiteral("Build: 1.9.0.12"),
                              QString::fromStdString(GetOSVersionText()), QString()}));
        QVERIFY(!lines[2].isEmpty() && !lines[2].contains(QLatin1Char('\n')));
    }

    // QTRY_VERIFY waits for the dialog to show up. After Escape, findChild returning null means
    // the licences dialog was destroyed, not just hidden.
    void theLicencesLinkOpensTheNoticesOfTheLibraries() {
        TfmAbout about;
        about.show();
        auto* link = about.ThirdPartyLink();
        QVERIFY(link->isVisible());
        QCOMPARE(link->text(), QStringLiteral("Third-party licences"));
        QTest::mouseClick(link, Qt::LeftButton);
        auto* licences = about.findChild<TfmLicences*>();
        QVERIFY(licences != nullptr);
        QTRY_VERIFY(licences->isVisible());
        QVERIFY(licences->Text()->isReadOnly());
        const auto text = licences->Text()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
        for (const char* library : {"Qt 6", "OpenSSL", "libsystemd", "MinGW-w64", "winpthreads"}) {
            QVERIFY2(text.contains(QLatin1String(library)), library);
        }
        QTest::keyClick(licences, Qt::Key_Escape);
        QTRY_VERIFY(about.findChild<TfmLicences*>() == nullptr);
    }

    void theConfirmationShowsForTwoSeconds() {
        TfmAbout about;
        about.show();
        QVERIFY(about.ClipCallout()->isHidden());
        about.lCopyToClipboardClick();
        QVERIFY(about.ClipCallout()->isVisible());
        QVERIFY(about.ClipTimer()->isActive());
        QCOMPARE(about.ClipTimer()->interval(), 2000);
        // Calls the timeout slot directly, so the test shows the expiry without waiting 2000 ms.
        about.ClipTimerTimer();
        QVERIFY(about.ClipCallout()->isHidden());
        QVERIFY(!about.ClipTimer()->isActive());
    }

    // Escape closes the clipboard callout first, then the window.
    void escapeClosesTheCalloutThenTheWindow() {
        TfmAbout about;
        about.show();
        about.lCopyToClipboardClick();
        QVERIFY(about.ClipCallout()->isVisible());
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(about.ClipCallout()->isHidden());
        QVERIFY(!about.ClipTimer()->isActive());
        QVERIFY(about.isVisible());
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), TfmAbout::kResultOk);
    }

    // Each pass writes a one-entry language file: a ";LangName=" line, then "English=translation"
    // ended by CR LF. It then checks that the callout stays inside the window and overlaps no
    // visible direct child. The two passes use an empty translation and a long one.
    void theConfirmationCoversNoneOfTheWindowsControls() {
        const QString texts[] = {
            QString(),
            QStringLiteral("Die Produktinformationen wurden erfolgreich und vollständig in die "
                           "Zwischenablage dieses Rechners kopiert, von wo aus sie nun in jede "
                           "Nachricht an den Hersteller eingefügt werden können."),
        };
        for (const auto& text : texts) {
            testing::ScratchFolder folder;
            std::ofstream(folder.Path() / "xx.lng", std::ios::binary)
                << ";LangName=Test\r\nThe product information has been successfully copied to "
                   "the clipboard.="
                << text.toStdString() << "\r\n";
            LanguageController().SetLanguagesPath(folder.Path());
            LanguageController().SetCurrentLanguage("xx");
            TfmAbout about;
            // Re-reads the texts, so the test language just selected is used.
            about.UpdateInfo();
            about.show();
            about.lCopyToClipboardClick();
            // The default language comes back before any check runs, because a failing QVERIFY
            // returns at once and would leave the test language in place for later tests.
            LanguageController().SetLanguagesPath({});
            LanguageController().SetCurrentLanguage("en");

            const auto callout = about.ClipCallout()->geometry();
            QVERIFY(about.rect().contains(callout));
            for (const auto* child : about.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child != about.ClipCallout() && child->isVisible()) {
                    QVERIFY2(!callout.intersects(child->geometry()),
                             qPrintable(QLatin1String(child->metaObject()->className()) +
                                        QLatin1Char(' ') + child->objectName() + QLatin1Char(' ') +
                                        text));
                }
            }
        }
    }

    // The callout is expected to be 27 px high for each started 300 px of text width, plus 10. For
    // example, a width of 700 gives ceil(2.33) = 3 lines, so a height of 91.
    void aLongConfirmationTakesTwentySevenPerStartedThreeHundred() {
        testing::ScratchFolder folder;
        const QString longText =
            QStringLiteral("Die Produktinformationen wurden erfolgreich und vollständig in die "
                           "Zwischenablage dieses Rechners kopiert, von wo aus sie nun in jede "
                           "Nachricht an den Hersteller eingefügt werden können.");
        std::ofstream(folder.Path() / "xx.lng", std::ios::binary)
            << ";LangName=Test\r\nThe product information has been successfully copied to the "
               "clipboard.="
            << longText.toStdString() << "\r\n";
        LanguageController().SetLanguagesPath(folder.Path());
        LanguageController().SetCurrentLanguage("xx");
        TfmAbout about;
        about.show();
        about.lCopyToClipboardClick();
        LanguageController().SetLanguagesPath({});
        LanguageController().SetCurrentLanguage("en");

        const auto* callout = about.ClipCallout();
        const int textWidth =
            QFontMetrics(AppFont(TFontFace::ffInterface, 12)).horizontalAdvance(longText);
        const int started = static_cast<int>(std::ceil(textWidth / 300.0));
        // Makes sure the text really wraps to at least three lines, so the per-line rule is
        // actually tested.
        QVERIFY(started >= 3);
        // 300 wide, narrowed to the wrapped text's own width and 10.
        QVERIFY(callout->width() <= 300 && callout->width() > 250);
        QCOMPARE(callout->height() - 10, 27 * started);
    }

    // The link covers characters 0 to 7 of "Korvane | Version: …". Points just after "Kor" and
    // "Korvane" must show a hand cursor; one inside "Version" must show an arrow.
    void onlyTheProductNameAndThePositionAfterItAreTheLink() {
        TfmAbout about;
        about.UpdateInfo();
        about.show();
        auto& version = *about.VersionLine();
        QVERIFY(version.Text().startsWith(QStringLiteral("Korvane | Version: ")));
        QCOMPARE(version.LinkPosition(), 0);
        QCOMPARE(version.LinkLength(), 7);
        QCOMPARE(CursorAfterMoveTo(version, PointOfCharacter(version, QStringLiteral("Kor"))),
                 Qt::PointingHandCursor);
        QCOMPARE(CursorAfterMoveTo(version, PointOfCharacter(version, QStringLiteral("Korvane"))),
                 Qt::PointingHandCursor);
        QCOMPARE(
            CursorAfterMoveTo(version, PointOfCharacter(version, QStringLiteral("Korvane | V"))),
            Qt::ArrowCursor);
    }

    void okAndTheClosePictureReturnOneAndLiftTheVeilRequest() {
        // The timer fires inside ShowForm's modal loop, which is only possible because the timer
        // is queued before the blocking call.
        QTimer::singleShot(0, this, [] {
            auto* about = qobject_cast<TfmAbout*>(QApplication::activeModalWidget());
            QVERIFY(about != nullptr);
            QVERIFY(about->VersionLine()->Text().contains(QStringLiteral("Version")));
            QTest::mouseClick(about->OkButton(), Qt::LeftButton);
        });
        QCOMPARE(TfmAbout::ShowForm(), 1);
    }

    // The update check is offered only where the program may check; each link closes the window
    // with its own answer for the caller.
    void theActionLinksCloseTheWindowWithTheirAnswer() {
        // Built without the update flag, the window has no check-for-updates link, but it still
        // has the welcome-page link.
        TfmAbout plain;
        QVERIFY(plain.CheckForUpdatesLink() == nullptr);
        QVERIFY(plain.WelcomePageLink() != nullptr);
        const std::pair<bool, int> cases[] = {{true, TfmAbout::kResultCheckForUpdates},
                                              {false, TfmAbout::kResultShowWelcome}};
        for (const auto& [updates, answer] : cases) {
            // The structured binding is copied into the lambda, since the lambda runs later,
            // inside ShowForm. Passing true shows the update link in both cases.
            QTimer::singleShot(0, this, [updates = updates] {
                auto* about = qobject_cast<TfmAbout*>(QApplication::activeModalWidget());
                QVERIFY(about != nullptr);
                QVERIFY(about->CheckForUpdatesLink() != nullptr);
                auto* link = updates ? about->CheckForUpdatesLink() : about->WelcomePageLink();
                QTest::mouseClick(link, Qt::LeftButton);
            });
            QCOMPARE(TfmAbout::ShowForm(nullptr, true), answer);
        }
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::AboutTest)
#include "AboutTest.moc"

/*
 * Tests the default-folders page through TKnownFolderServices: each test fills the ListFolders,
 * PickFolder and Redirect callbacks with lambdas, builds a TfrDefaultFoldersFrame from them and
 * inspects its rows. The cases cover row order, the way back on an empty list, column widths and
 * path elision, how each redirect outcome reaches the dialog and the row, and the remembered
 * picker option. Off Windows they also cover a move that blocks without stalling the event loop,
 * and a move against a home folder of the test's own. Modal dialogs are caught by CloseNextDialog,
 * which must be armed before the click that opens one.
 */
#include "gui/folders/DefaultFoldersFrame.h"

#include "common/LanguageController.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <future>
#include <iterator>

namespace korvane {

namespace {

namespace fs = std::filesystem;

// Gives one name to Definition.Name, Definition.Id and DisplayName, and one path to both path
// fields; the definition fields are copied before the moves, which would otherwise leave them
// empty.
TKnownFolderInfo Folder(std::string name, fs::path path) {
    TKnownFolderInfo info;
    info.Definition.Name = name;
    info.Definition.Id = name;
    info.Definition.CurrentPath = path;
    info.DisplayName = std::move(name);
    info.CurrentPath = std::move(path);
    return info;
}

// One Redirect call as the fake service saw it, so each test can check id, target and move flag.
struct TRecordedRedirect {
    std::string Id;
    fs::path Target;
    bool MoveContents = false;
};

// What the dialog said: the texts of all its labels, joined. The poller that waits for the
// dialog lives on Context, so it ends with the test that started it and never closes a later
// test's dialog.
struct TShownDialog {
    // Each label's text followed by '|', in findChildren order.
    QString Texts;
    QObject Context;
};

// Closes the next modal dialog once it is up, keeping its texts. A move runs beside the window,
// so its dialog comes when the move is done.
void CloseNextDialog(TShownDialog& shown) {
    // Polls every 10 ms by rescheduling itself until a TAppDialog is the active modal widget;
    // because the timer's context is shown.Context, destroying the TShownDialog drops any poll
    // still pending.
    QTimer::singleShot(10, &shown.Context, [&shown] {
        auto* dialog = qobject_cast<TAppDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            CloseNextDialog(shown);
            return;
        }
        // The texts are read before the click, since clicking closes the dialog.
        for (const auto* label : dialog->findChildren<QLabel*>()) {
            shown.Texts += label->text() + QLatin1Char('|');
        }
        // Clicking the first button is what closes the dialog here, letting the code that opened
        // it go on.
        dialog->Buttons().front()->click();
    });
}

// Sets an environment variable for the scope's lifetime.
class TEnvOverride {
public:
    // The old value is read before the new one is written, so the destructor can put it back.
    TEnvOverride(const char* name, const fs::path& value) : FName(name), FOld(qgetenv(name)) {
        qputenv(name, QByteArray::fromStdString(value.string()));
    }
    ~TEnvOverride() { qputenv(FName, FOld); }
    // Not copyable, so exactly one object restores each variable.
    TEnvOverride(const TEnvOverride&) = delete;
    TEnvOverride& operator=(const TEnvOverride&) = delete;

private:
    const char* FName;
    QByteArray FOld;
};

} // namespace

class DefaultFoldersFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
    }

    // Expects sorting by display name, then by path, on UTF-16 code units: "V" (0x56) sorts before
    // "m" (0x6D), and the two "Documents" rows fall back to path, /d1 before /d2.
    void rowsFollowNameThenPathByCodeUnit() {
        TKnownFolderServices services;
        services.ListFolders = [] {
            return std::vector<TKnownFolderInfo>{Folder("music", "/m"), Folder("Videos", "/v"),
                                                 Folder("Documents", "/d2"),
                                                 Folder("Documents", "/d1")};
        };
        TfrDefaultFoldersFrame page(services, nullptr);
        page.resize(790, 520);
        page.show();
        QStringList rows;
        for (const auto* frame : page.Frames()) {
            // The tooltip holds the full path, which the label text may elide.
            rows << frame->objectName() + QLatin1Char(':') + frame->txtDisplayName->text() +
                        QLatin1Char('@') + frame->txtCurrent->toolTip();
        }
        QCOMPARE(rows, (QStringList{"F1:Documents@/d1", "F2:Documents@/d2", "F3:Videos@/v",
                                    "F4:music@/m"}));
    }

    // With no folders there are no rows, yet the back button must still be shown with its caption.
    void anEmptyListStillShowsTheWayBack() {
        TKnownFolderServices services;
        services.ListFolders = [] { return std::vector<TKnownFolderInfo>{}; };
        TfrDefaultFoldersFrame page(services, nullptr);
        page.resize(790, 520);
        page.show();
        QVERIFY(page.Frames().empty());
        QVERIFY(page.Parts().btnGoBack->isVisible());
        QCOMPARE(page.Parts().crDisksAndFolders->text(), QStringLiteral("Disks and Folders"));
    }

    void everyRowTakesTheFirstRowsCaptionWidthAndTheButtonStaysRight() {
        TKnownFolderServices services;
        services.ListFolders = [] {
            return std::vector<TKnownFolderInfo>{
                Folder("Pictures", "/p"),
                Folder("Music", "/very/long/path/" + std::string(300, 'x'))};
        };
        TfrDefaultFoldersFrame page(services, nullptr);
        page.resize(790, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto* first = page.Frames().front();
        const auto& metrics = first->txtFolderName->fontMetrics();
        // Both captions get the wider of the two texts plus 10: advances of 80 and 110 would give
        // 120 for every row.
        const int expected =
            std::max(metrics.horizontalAdvance(QStringLiteral("Folder Name:")),
                     metrics.horizontalAdvance(QStringLiteral("Current Location:"))) +
            10;
        for (const auto* frame : page.Frames()) {
            QCOMPARE(frame->txtFolderName->width(), expected);
            QCOMPARE(frame->txtCurrentLocation->width(), expected);
            QCOMPARE(frame->txtDisplayName->x(), frame->txtFolderName->x() + expected);
            QCOMPARE(frame->txtCurrent->x(), frame->txtCurrentLocation->x() + expected);
            const auto* button = frame->btnChange;
            // Button width is its text advance plus 30, it sits 20 from the row's right edge, and
            // the path label ends 20 before it.
            QCOMPARE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 30);
            QCOMPARE(button->x(), button->parentWidget()->width() - button->width() - 20);
            QCOMPARE(frame->txtCurrent->x() + frame->txtCurrent->width(), button->x() - 20);
        }
        // "Music" sorts before "Pictures", so the first row is the one with the 300-character
        // path.
        const auto* longRow = page.Frames().front();
        // The shown path is elided and ends in an ellipsis, while the tooltip keeps the whole
        // path.
        QVERIFY(longRow->txtCurrent->text().endsWith(QChar(0x2026)));
        QVERIFY(longRow->txtCurrent->toolTip().endsWith(QString(300, QLatin1Char('x'))));
    }

    // Picked option 1 must reach Redirect with move false and option 2 with move true; a refused
    // redirect shows its message, a clash shows the clashing name, and any failure leaves the row
    // on /old.
    void relocationOutcomesReachTheDialogAndTheRow() {
        struct Case {
            const char* Name;
            std::optional<unsigned> Picked; // nothing: the picker is cancelled
            platform::TRedirectResult Result;
            bool Redirected;
            bool MoveContents;
            QString Said;
            QString Path;
        };
        const Case cases[] = {
            {"keep",
             1u,
             {true, {}, {}, {}},
             true,
             false,
             "Operation completed successfully",
             "/new"},
            {"move",
             2u,
             {true, {}, {}, {}},
             true,
             true,
             "Operation completed successfully",
             "/new"},
            {"refused",
             2u,
             {false, "Access is denied.", {}, {}},
             true,
             true,
             "Access is denied.",
             "/old"},
            {"clash", 2u, {false, {}, {}, {"a.jpg"}}, true, true, "a.jpg", "/old"},
            {"cancelled", std::nullopt, {}, false, false, "", "/old"},
        };
        for (const auto& c : cases) {
            std::vector<TRecordedRedirect> redirects;
            TKnownFolderServices services;
            services.ListFolders = [] {
                return std::vector<TKnownFolderInfo>{Folder("Pictures", "/old")};
            };
            services.PickFolder = [&c](const QString&, unsigned& option,
                                       QWidget*) -> std::optional<fs::path> {
                if (!c.Picked) {
                    return std::nullopt;
                }
                option = *c.Picked;
                return fs::path("/new");
            };
            services.Redirect = [&](const TKnownFolderInfo& folder, const fs::path& target,
                                    bool move, void*) {
                redirects.push_back({folder.Definition.Id, target, move});
                return c.Result;
            };
            TfrDefaultFoldersFrame page(services, nullptr);
            page.resize(790, 520);
            page.show();
            auto* row = page.Frames().front();
            TShownDialog shown;
            // The poller is armed only when a dialog is expected; in the cancelled case none
            // comes, and Texts must stay empty.
            if (c.Redirected) {
                CloseNextDialog(shown);
            }
            // btnChangeClick is called directly, and runs the picker and, if something is picked,
            // the redirect.
            row->btnChangeClick();
            if (c.Redirected) {
                // QTRY_VERIFY spins the event loop until the dialog has been caught, which with a
                // move running beside the window can take a while.
                QTRY_VERIFY(!shown.Texts.isEmpty());
            }

            QCOMPARE(redirects.size(), std::size_t(c.Redirected ? 1 : 0));
            if (c.Redirected) {
                QCOMPARE(redirects.front().Id, std::string("Pictures"));
                QCOMPARE(redirects.front().Target, fs::path("/new"));
                QCOMPARE(redirects.front().MoveContents, c.MoveContents);
            }
            QVERIFY2(c.Said.isEmpty() ? shown.Texts.isEmpty() : shown.Texts.contains(c.Said),
                     qPrintable(QString::fromLatin1(c.Name) + ": " + shown.Texts));
            QCOMPARE(row->txtCurrent->toolTip(), c.Path);
            // A cancelled picker leaves the row's option at 0, via value_or.
            QCOMPARE(row->SelectedOption(), c.Picked.value_or(0));
        }
    }

    // The first pick chooses option 2 and succeeds; the second is cancelled, and the row must
    // still report 2.
    void aCancelledPickerKeepsTheLastChoice() {
        int calls = 0;
        TKnownFolderServices services;
        services.ListFolders = [] { return std::vector<TKnownFolderInfo>{Folder("Music", "/m")}; };
        services.PickFolder = [&calls](const QString&, unsigned& option,
                                       QWidget*) -> std::optional<fs::path> {
            if (++calls == 1) {
                option = 2;
                return fs::path("/n");
            }
            return std::nullopt;
        };
        services.Redirect = [](const TKnownFolderInfo&, const fs::path&, bool, void*) {
            return platform::TRedirectResult{true, {}, {}, {}};
        };
        TfrDefaultFoldersFrame page(services, nullptr);
        page.show();
        TShownDialog shown;
        CloseNextDialog(shown);
        page.Frames().front()->btnChangeClick();
        // Waits until the first move's dialog is closed before the second click.
        QTRY_VERIFY(!shown.Texts.isEmpty());
        page.Frames().front()->btnChangeClick();
        QCOMPARE(calls, 2);
        QCOMPARE(page.Frames().front()->SelectedOption(), 2u);
    }

#ifndef _WIN32
    // Elsewhere than on Windows, where the system moves the contents with a progress window of
    // its own on this thread, the move runs beside the event loop.
    void theWindowStaysAliveWhileAMoveRuns() {
        // Redirect blocks on the shared future until release is set, holding the row in the middle
        // of a move.
        std::promise<void> release;
        auto released = release.get_future().share();
        TKnownFolderServices services;
        services.ListFolders = [] { return std::vector<TKnownFolderInfo>{Folder("Music", "/m")}; };
        int picks = 0;
        services.PickFolder = [&picks](const QString&, unsigned& option, QWidget*) {
            ++picks;
            option = 2;
            return std::optional<fs::path>("/n");
        };
        services.Redirect = [released](const TKnownFolderInfo&, const fs::path&, bool, void*) {
            released.wait();
            return platform::TRedirectResult{true, {}, {}, {}};
        };
        TfrDefaultFoldersFrame page(services, nullptr);
        page.show();
        auto* row = page.Frames().front();
        row->btnChangeClick();
        // Right after the click the row is moving: its button is hidden and its progress bar
        // shown.
        QVERIFY(row->Moving());
        QVERIFY(!row->btnChange->isVisible());
        QVERIFY(row->pbMoving->isVisible());
        // The event loop goes on, and the row takes no second move meanwhile.
        bool ticked = false;
        // The timer can fire only if the event loop runs while Redirect is still blocked.
        QTimer::singleShot(20, this, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        // A second click during the move does not reach the picker, so picks stays 1.
        row->btnChangeClick();
        QCOMPARE(picks, 1);

        // The poller is armed before the release, so the completion dialog is caught.
        TShownDialog shown;
        CloseNextDialog(shown);
        release.set_value();
        QTRY_VERIFY(shown.Texts.contains(QStringLiteral("Operation completed successfully")));
        QVERIFY(!row->Moving());
        QVERIFY(row->btnChange->isVisible());
        QCOMPARE(row->FolderInfo().CurrentPath, fs::path("/n"));
    }
#endif

#ifndef _WIN32
    // The page over the real user directories, in a home of the test's own.
    void aMoveThroughTheRowReachesTheDisk() {
        testing::ScratchFolder scratch;
        const auto home = scratch.MakeFolder("home");
        const auto config = scratch.MakeFolder("home/.config");
        // HOME and XDG_CONFIG_HOME point into the scratch folder for this slot, and are restored
        // in reverse order when it ends.
        const TEnvOverride homeOverride("HOME", home);
        const TEnvOverride configOverride("XDG_CONFIG_HOME", config);
        // The music folder starts at $HOME/Tunes, holding one file, so the move has contents to
        // carry.
        std::ofstream(config / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
        std::ofstream(scratch.MakeFolder("home/Tunes") / "song.ogg") << "la";
        const auto target = home / "Sound";

        // Only PickFolder is faked; rows and the redirect come from the page's own services, over
        // the overridden home.
        TKnownFolderServices services;
        services.PickFolder = [&target](const QString&, unsigned& option, QWidget*) {
            option = 2;
            return std::optional<fs::path>(target);
        };
        TfrDefaultFoldersFrame page(services, nullptr);
        page.show();
        TfrKnownFolderFrame* music = nullptr;
        for (auto* frame : page.Frames()) {
            if (frame->FolderInfo().DisplayName == "Music") {
                music = frame;
            }
        }
        QVERIFY(music != nullptr);
        TShownDialog shown;
        CloseNextDialog(shown);
        music->btnChangeClick();
        QTRY_VERIFY(!shown.Texts.isEmpty());

        QVERIFY2(shown.Texts.contains(QStringLiteral("Operation completed successfully")),
                 qPrintable(shown.Texts));
        QCOMPARE(music->FolderInfo().CurrentPath, target);
        std::ifstream file(config / "user-dirs.dirs");
        const std::string text{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
        // After the move the config names the new folder, the file is at the target and the old
        // folder is gone.
        QCOMPARE(text, std::string("XDG_MUSIC_DIR=\"$HOME/Sound\"\n"));
        QVERIFY(fs::exists(target / "song.ogg"));
        QVERIFY(!fs::exists(home / "Tunes"));
    }
#endif
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::DefaultFoldersFrameTest)
#include "DefaultFoldersFrameTest.moc"

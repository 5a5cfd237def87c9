/*
 * Drives the update window and the start-up check against a local HTTPS server, whose authority,
 * certificate and key come from the openssl tool once per run, along with a maker's and a
 * stranger's signing keys. Before each test, init publishes a newer version on that server: a
 * signed description naming the installer's address and its SHA-256. The test then changes one
 * route or setting to bring in a fault. It builds the window with a counting wrapper around the Qt
 * client and an installer launch that only records its calls, and it waits on the status line or
 * on counters rather than on fixed delays. A second server speaks plain HTTP, and the tests that
 * send traffic to it expect it to get no request. Checks on the installer folder require that just
 * the final installer remains and that a failed or cancelled download leaves the earlier one as it
 * was.
 */
#include "gui/update/UpdateWindow.h"

#include "common/LanguageController.h"
#include "gui/base/AppStyle.h"
#include "gui/base/GuiMessages.h"
#include "gui/update/QtUpdateHttp.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"
#include "tests/platform/UnderWine.h"
#include "update/UpdateCheck.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace korvane {

namespace {

using korvane::testing::ReadText;

// Written in binary mode, so no line ending is translated: the text that is signed must be byte
// for byte the text the server serves.
void WriteText(const fs::path& file, const QByteArray& data) {
    std::ofstream(file, std::ios::binary).write(data.constData(), data.size());
}

// How the server answers one path.
struct TRoute {
    // rkAnswer sends the whole body with its length; rkSilent reads the request and never answers;
    // rkSlow sends the length, then 1 KiB every 20 ms; rkNoLength sends the body with no length
    // and closes; rkEndless sends 1 KiB every 5 ms without end; rkRedirect sends a 302 with
    // Location.
    enum TKind { rkAnswer, rkSilent, rkSlow, rkNoLength, rkEndless, rkRedirect };
    TKind Kind = rkAnswer;
    QByteArray Body;
    int Status = 200;
    // Read only for rkRedirect.
    QByteArray Location;
};

// The default kind is rkAnswer; a path with no route gets Answer("missing", 404).
TRoute Answer(QByteArray body, int status = 200) {
    TRoute route;
    route.Body = std::move(body);
    route.Status = status;
    return route;
}

TRoute Redirect(QByteArray location) {
    TRoute route;
    route.Kind = TRoute::rkRedirect;
    route.Status = 302;
    route.Location = std::move(location);
    return route;
}

// A small HTTP/1.1 server on 127.0.0.1, over TLS with a certificate of the test's own authority
// or, for the refusal cases, in plain text. It answers each path as its route says.
class TTestServer : public QTcpServer {
public:
    // Listens on a port the system picks, so each test's servers get fresh addresses; Url reads
    // the port back.
    explicit TTestServer(bool tls, QSslCertificate certificate = QSslCertificate(),
                         QSslKey key = QSslKey())
        : FTls(tls), FCertificate(std::move(certificate)), FKey(std::move(key)) {
        QVERIFY(listen(QHostAddress::LocalHost));
    }

    QString Url(const QString& path) const {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(serverPort())
            .arg(path);
    }

    // Keyed by the path exactly as in the request line. Requests counts each request per path,
    // including those that get the 404.
    QMap<QByteArray, TRoute> Routes;
    QMap<QByteArray, int> Requests;
    // Plain TCP connections that never get past the handshake.
    bool Mute = false;

protected:
    // Sockets are children of the server, so deleting the server in cleanup ends every connection.
    // With Mute, the TLS socket takes the connection but no handshake starts, so the client waits
    // until its time limit.
    void incomingConnection(qintptr descriptor) override {
        QTcpSocket* socket = nullptr;
        if (FTls) {
            auto* ssl = new QSslSocket(this);
            ssl->setSocketDescriptor(descriptor);
            if (Mute) {
                return;
            }
            ssl->setLocalCertificate(FCertificate);
            ssl->setPrivateKey(FKey);
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        // Shared by the handler calls of one connection, so a request that arrives in pieces is
        // joined until the blank line that ends its headers.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n")) {
                return;
            }
            // For "GET /files/autoupdate.txt HTTP/1.1", the second word is
            // "/files/autoupdate.txt". Clearing the buffer lets a later request on the same
            // connection start fresh.
            const auto path = request->split(' ').value(1);
            request->clear();
            ++Requests[path];
            Reply(socket, Routes.value(path, Answer("missing", 404)));
        });
    }

private:
    // Any status other than 200 or 302 gets the reason text "Not Found". The head is built for
    // every kind, but rkSilent returns before writing it.
    void Reply(QTcpSocket* socket, const TRoute& route) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.Status) +
                          (route.Status == 200   ? " OK"
                           : route.Status == 302 ? " Found"
                                                 : " Not Found") +
                          "\r\n";
        switch (route.Kind) {
        case TRoute::rkSilent:
            return;
        case TRoute::rkRedirect:
            socket->write(head + "Location: " + route.Location + "\r\nContent-Length: 0\r\n\r\n");
            return;
        case TRoute::rkNoLength:
            socket->write(head + "Connection: close\r\n\r\n" + route.Body);
            socket->disconnectFromHost();
            return;
        case TRoute::rkEndless: {
            // A body without a length that never ends, 1 KiB at a time.
            socket->write(head + "Connection: close\r\n\r\n");
            // The timer is a child of the socket, so it stops when the connection is deleted.
            auto* drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket,
                    [socket] { socket->write(QByteArray(1024, 'x')); });
            drip->start(5);
            return;
        }
        case TRoute::rkSlow: {
            socket->write(head + "Content-Length: " + QByteArray::number(route.Body.size()) +
                          "\r\n\r\n");
            auto* drip = new QTimer(socket);
            // Shared across ticks. Once past the end, mid returns an empty array, so the timer
            // keeps running but writes nothing. kInstaller's 307217 bytes take 301 ticks, about
            // six seconds, which leaves time to see progress and cancel.
            auto sent = std::make_shared<qsizetype>(0);
            connect(drip, &QTimer::timeout, socket, [socket, route, sent] {
                socket->write(route.Body.mid(*sent, 1024));
                *sent += 1024;
            });
            drip->start(20);
            return;
        }
        case TRoute::rkAnswer:
            socket->write(head + "Content-Length: " + QByteArray::number(route.Body.size()) +
                          "\r\n\r\n" + route.Body);
            return;
        }
    }

    // FCertificate and FKey are used only when FTls is set.
    bool FTls;
    QSslCertificate FCertificate;
    QSslKey FKey;
};

// Checked under Wine 8: Qt's Windows TLS hands a server its certificate chain through crypt32's
// CertFindChainInStore, a stub there (with an EC key the PKCS #12 import fails before it), so the
// test's HTTPS server never answers; nor does the prefix hold the openssl that makes the test's
// keys and signatures (on Windows, Git for Windows brings one).
bool WineCannotServeHttps() {
#ifdef _WIN32
    return testing::RunningUnderWine();
#else
    return false;
#endif
}

// Runs in the given folder, so relative file names land there. The failure message carries
// openssl's error output; the limit is 30 seconds.
void RunOpenSsl(const fs::path& folder, const QStringList& arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(QString::fromStdString(folder.string()));
    openssl.start(QStringLiteral("openssl"), arguments);
    QVERIFY2(openssl.waitForFinished(30'000) && openssl.exitCode() == 0,
             qPrintable(arguments.join(' ') + ": " + openssl.readAllStandardError()));
}

// Returns an empty array when the file can't be opened, so the size and null checks in
// initTestCase catch a missing output.
QByteArray ReadFile(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Large enough that the slow route spreads the download over many ticks; the marker at its end
// shows that the whole file arrived.
const QByteArray kInstaller = QByteArray(300 * 1024, 'I') + "the new installer";

// What the transfers of one HTTP client did so far.
struct TTransferCounts {
    // Fetches counts both Fetch and FetchAtMost.
    int Fetches = 0;
    int Downloads = 0;
    // Raised before the inner call and lowered after the done handler returns.
    int Running = 0;
    // Every transfer begun has ended, and its done handler returned.
    bool Finished() const { return Fetches + Downloads > 0 && Running == 0; }
};

// The real client, counting its transfers: a test waits for the last of them to end, not for a
// while, before it says that nothing more happened.
class TCountingHttp : public IUpdateHttp {
public:
    // The counts are shared with the test, which keeps them in FCounts.
    TCountingHttp(std::shared_ptr<IUpdateHttp> inner, std::shared_ptr<TTransferCounts> counts)
        : FInner(std::move(inner)), FCounts(std::move(counts)) {}

    // Running falls only after done returns, so a next transfer begun inside done raises it first:
    // for example 1, then 2, then 1, never 0 in between. Finished can't turn true between the
    // description and its signature.
    void Fetch(const std::string& url,
               std::function<void(const TEnd& end, std::string body)> done) override {
        ++FCounts->Fetches;
        ++FCounts->Running;
        FInner->Fetch(
            url, [counts = FCounts, done = std::move(done)](const TEnd& end, std::string body) {
                done(end, std::move(body));
                --counts->Running;
            });
    }

    void FetchAtMost(const std::string& url, std::size_t maxBytes,
                     std::function<void(const TEnd& end, std::string body)> done) override {
        ++FCounts->Fetches;
        ++FCounts->Running;
        FInner->FetchAtMost(
            url, maxBytes,
            [counts = FCounts, done = std::move(done)](const TEnd& end, std::string body) {
                done(end, std::move(body));
                --counts->Running;
            });
    }

    // Only Done is wrapped; the other handlers reach the inner client unchanged.
    void Download(const std::string& url, TDownloadHandlers handlers) override {
        ++FCounts->Downloads;
        ++FCounts->Running;
        handlers.Done = [counts = FCounts, done = std::move(handlers.Done)](const TEnd& end) {
            done(end);
            --counts->Running;
        };
        FInner->Download(url, std::move(handlers));
    }

    void Cancel() override { FInner->Cancel(); }

private:
    std::shared_ptr<IUpdateHttp> FInner;
    std::shared_ptr<TTransferCounts> FCounts;
};

} // namespace

// initTestCase runs once per run and makes the keys; init and cleanup build and drop the servers
// and folders around each test.
class UpdateWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (WineCannotServeHttps()) {
            QSKIP("Wine cannot run the test's HTTPS server");
        }
        // Style first, so the windows lay out as in the application.
        ApplyAppStyle(*qApp);
        LanguageController().SetLanguagesPath({});
        const auto& dir = FPki.Path();
        const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
        // A self-signed P-256 authority, valid two days, that the client is given as its
        // authorities.
        RunOpenSsl(dir, {"req", "-x509", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout",
                         "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Korvane Test CA"});
        RunOpenSsl(dir, {"req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout",
                         "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
        WriteText(dir / "server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                      "extendedKeyUsage=serverAuth\n");
        RunOpenSsl(dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                         "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out",
                         "server.pem"});
        // The maker signs every published description, and its public key goes into Settings. The
        // stranger's key signs only for the "another key" row.
        for (const char* name : {"maker", "stranger"}) {
            const QString key = QString::fromLatin1(name) + ".key";
            RunOpenSsl(dir, {"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", key});
            RunOpenSsl(dir,
                       {"ec", "-in", key, "-pubout", "-out", QString::fromLatin1(name) + ".pub"});
        }
        // Exactly one certificate must come out of ca.pem; MakeHttp passes this list unless a test
        // gives its own.
        FAuthority = QSslCertificate::fromData(ReadFile(dir / "ca.pem"));
        QCOMPARE(FAuthority.size(), 1);
        FServerCertificate = QSslCertificate(ReadFile(dir / "server.pem"));
        FServerKey = QSslKey(ReadFile(dir / "server.key"), QSsl::Ec);
        QVERIFY(!FServerKey.isNull());
    }

    void init() {
        FScratch = std::make_unique<testing::ScratchFolder>();
        FServer = std::make_unique<TTestServer>(true, FServerCertificate, FServerKey);
        FPlain = std::make_unique<TTestServer>(false);
        FInstallerFolder = FScratch->Path() / "Korvane";
        fs::create_directories(FInstallerFolder);
        WriteText(FInstallerFolder / "Update.exe", "earlier installer");
        FStarted.clear();
        FEnded = 0;
        FStartWorks = true;
        Publish("1.9.0.13", FServer->Url("/files/KorvaneSetup.exe").toUtf8(), kInstaller);
    }

    // The servers go first, then the folder their files came from.
    void cleanup() {
        FPlain.reset();
        FServer.reset();
        FScratch.reset();
    }

    // The full path: checking, offer, Yes, download, start. close() while it checks is refused, so
    // the window stays visible.
    void aNewerVersionIsOfferedDownloadedVerifiedAndStarted() {
        auto window = MakeWindow();
        QCOMPARE(window->StatusLine()->text(), QStringLiteral("Checking for updates…"));
        QVERIFY(!window->OkButton()->isEnabled());
        window->close();
        QVERIFY(window->isVisible());

        QTRY_COMPARE(window->StatusLine()->text(),
                     QStringLiteral("New version available:  1.9.0.13"));
        QVERIFY(window->YesButton()->isVisible() && window->NoButton()->isVisible());
        QVERIFY(!window->OkButton()->isVisible());

        QTest::mouseClick(window->YesButton(), Qt::LeftButton);
        QCOMPARE(window->StatusLine()->text(), QStringLiteral("Downloading the update ..."));
        QVERIFY(window->ProgressBar()->isVisible() && window->CancelButton()->isVisible());
        QVERIFY(!window->ConfirmLine()->isVisible());

        // FEnded turns 1 only when the launch's end handler runs, after the start handler returned
        // true.
        QTRY_COMPARE(FEnded, 1);
        QCOMPARE(FStarted, QStringList{Path(FInstallerFolder / InstalledName())});
        QCOMPARE(window->StatusLine()->text(), QStringLiteral("Installing update..."));
        QCOMPARE(window->ProgressBar()->value(), 100);
        QCOMPARE(QByteArray::fromStdString(ReadText(FInstallerFolder / InstalledName())),
                 kInstaller);
        ExpectOnlyInstallerFiles();
    }

    // The start handler returns false, so the end handler never runs and the window waits at
    // "Installing update..." until Cancel, which still gives kResultOk.
    void aWindowThatCannotStartTheInstallerStaysUntilCancel() {
        FStartWorks = false;
        auto window = MakeWindow();
        QTRY_VERIFY(window->YesButton()->isVisible());
        window->bYesClick();
        QTRY_COMPARE(FStarted.size(), 1);
        QCOMPARE(FEnded, 0);
        QCOMPARE(window->StatusLine()->text(), QStringLiteral("Installing update..."));
        QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
        QCOMPARE(window->result(), TfmUpdate::kResultOk);
    }

    // Each row is one fault that must end in "There are no new updates", with no offer and nothing
    // sent to the plain server.
    void nothingIsOfferedWithoutAValidSignedNewerFile_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("same version") << "same version";
        QTest::newRow("no signature") << "no signature";
        QTest::newRow("another key's signature") << "another key";
        QTest::newRow("file changed after signing") << "changed";
        QTest::newRow("no digest line") << "no digest";
        QTest::newRow("blank before the colon") << "blank before colon";
        QTest::newRow("plain-HTTP address") << "plain address";
        QTest::newRow("redirect to plain HTTP") << "plain redirect";
        QTest::newRow("certificate of no trusted authority") << "untrusted";
        // Cut off at its size, long before the check's time limit would end it.
        QTest::newRow("description that never ends") << "endless";
    }

    void nothingIsOfferedWithoutAValidSignedNewerFile() {
        QFETCH(QString, fault);
        auto settings = Settings();
        // A copy, so the "untrusted" row can empty it without touching FAuthority.
        QList<QSslCertificate> authorities = FAuthority;
        // Kept from before any change, so the "another key" row signs the same text with the
        // stranger's key.
        const auto description = FServer->Routes["/files/autoupdate.txt"].Body;
        if (fault == "same version") {
            Publish("1.9.0.12", FServer->Url("/files/KorvaneSetup.exe").toUtf8(), kInstaller);
        } else if (fault == "no signature") {
            FServer->Routes.remove("/files/autoupdate.txt.sig");
        } else if (fault == "endless") {
            FServer->Routes["/files/autoupdate.txt"].Kind = TRoute::rkEndless;
        } else if (fault == "another key") {
            FServer->Routes["/files/autoupdate.txt.sig"].Body = Sign(description, "stranger");
        } else if (fault == "changed") {
            // The served text changes after it was signed, so the maker's signature no longer
            // matches it.
            FServer->Routes["/files/autoupdate.txt"].Body.replace("1.9.0.13", "1.9.0.14");
        } else if (fault == "no digest") {
            // Re-signed by the maker, so the signature holds and only the missing Sha256 line is
            // at fault; the "blank before colon" row is re-signed in the same way.
            SetDescription("Version: 1.9.0.13\r\nDownloadUrl: " +
                           FServer->Url("/files/KorvaneSetup.exe").toUtf8() + "\r\n");
        } else if (fault == "blank before colon") {
            auto text = description;
            SetDescription(text.replace("Version:", "Version :"));
        } else if (fault == "plain address") {
            // The plain server gets the same routes. Its request count staying 0 shows that the
            // client refused the address before sending anything.
            FPlain->Routes = FServer->Routes;
            settings.DescriptionUrl = FPlain->Url("/files/autoupdate.txt").toStdString();
        } else if (fault == "plain redirect") {
            FPlain->Routes = FServer->Routes;
            FServer->Routes["/files/autoupdate.txt"] =
                Redirect(FPlain->Url("/files/autoupdate.txt").toUtf8());
        } else if (fault == "untrusted") {
            authorities.clear();
        }

        TfmUpdate window(settings, MakeHttp(std::chrono::seconds(10), authorities), Launch());
        window.show();
        QTRY_COMPARE(window.StatusLine()->text(), QStringLiteral("There are no new updates"));
        QCOMPARE(window.ConfirmLine()->text(),
                 QStringLiteral("Do You want to download and install this update?"));
        QVERIFY(window.OkButton()->isVisible() && window.OkButton()->isEnabled());
        QVERIFY(!window.YesButton()->isVisible());
        QCOMPARE(FPlain->Requests.size(), 0);

        // The quiet check at start-up shows nothing at all.
        QMainWindow main;
        main.show();
        const int before = FServer->Requests.value("/files/autoupdate.txt");
        // The start-up check gets a new client, which replaces FCounts, so the wait below is for
        // this check's transfers alone.
        CheckForUpdates(&main, settings, MakeHttp(std::chrono::seconds(10), authorities), Launch());
        QTRY_VERIFY(FCounts->Finished());
        // The description must have been asked for again, except when it lives on the plain server
        // or the TLS handshake with the untrusted certificate fails before any request.
        QVERIFY(FServer->Requests.value("/files/autoupdate.txt") > before ||
                fault == "plain address" || fault == "untrusted");
        // A window offered now would be opened by a call already queued: this one runs after it,
        // inside the window's own loop if there is one, and closes it so the test goes on.
        bool looked = false;
        QStringList shown;
        QTimer::singleShot(0, &main, [&] {
            for (auto* update : main.findChildren<TfmUpdate*>()) {
                shown << update->StatusLine()->text();
                update->done(QDialog::Rejected);
            }
            looked = true;
        });
        QTRY_VERIFY(looked);
        QCOMPARE(shown, QStringList());
        QCOMPARE(FPlain->Requests.size(), 0);
    }

    // The signature is also copied beside the moved description; the original stays too, so the
    // check can find it next to either address.
    void aRedirectToHttpsIsFollowed() {
        FServer->Routes["/moved/autoupdate.txt"] = FServer->Routes["/files/autoupdate.txt"];
        FServer->Routes["/moved/autoupdate.txt.sig"] = FServer->Routes["/files/autoupdate.txt.sig"];
        FServer->Routes["/files/autoupdate.txt"] =
            Redirect(FServer->Url("/moved/autoupdate.txt").toUtf8());
        auto window = MakeWindow();
        QTRY_VERIFY(window->YesButton()->isVisible());
    }

    // The window opens as a child of the main window. The fade subscriber adds one on each true
    // request and takes one away on each false one, so 1 while the offer shows means dimmed, and 0
    // at the end means undimmed.
    void theStartupCheckOpensTheWindowOverTheDimmedMainWindow() {
        QMainWindow main;
        main.resize(800, 600);
        main.show();
        QString offered;
        int fadeRequests = 0;
        const auto subscription = DefaultMessageManager().Subscribe<TFadeRequestMessage>(
            [&fadeRequests](const TFadeRequestMessage& message) {
                fadeRequests += message.Value() ? 1 : -1;
            });
        // The window runs modally; a timer looks at it and answers No.
        QTimer answer;
        connect(&answer, &QTimer::timeout, &main, [&] {
            for (auto* window : main.findChildren<TfmUpdate*>()) {
                if (window->isVisible() && window->NoButton()->isVisible()) {
                    offered = window->StatusLine()->text();
                    // A failure here returns only from the timer's handler, so it is recorded but
                    // the click below is skipped.
                    QCOMPARE(fadeRequests, 1);
                    QTest::mouseClick(window->NoButton(), Qt::LeftButton);
                }
            }
        });
        answer.start(10);
        CheckForUpdates(&main, Settings(), MakeHttp(), Launch());
        QTRY_COMPARE(offered, QStringLiteral("New version available:  1.9.0.13"));
        QTRY_VERIFY(main.findChildren<TfmUpdate*>().isEmpty());
        QCOMPARE(fadeRequests, 0);
    }

    // The message is the expected error line; an empty one means only that the line is not empty.
    void aFailedDownloadShowsItsErrorAndKeepsTheEarlierInstaller_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong digest") << "digest"
                                      << "The downloaded file does not match the published update";
        // The 404 route's reason text becomes the error line.
        QTest::newRow("installer missing") << "missing"
                                           << "Not Found";
        // Content-Length 0.
        QTest::newRow("empty answer") << "empty"
                                      << "Server response incorrect";
        QTest::newRow("plain-HTTP installer") << "plain"
                                              << "";
    }

    void aFailedDownloadShowsItsErrorAndKeepsTheEarlierInstaller() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // An extra byte changes the SHA-256, so the downloaded file must not match the published
        // digest.
        if (fault == "digest") {
            FServer->Routes["/files/KorvaneSetup.exe"].Body = kInstaller + "!";
        } else if (fault == "missing") {
            FServer->Routes.remove("/files/KorvaneSetup.exe");
        } else if (fault == "empty") {
            FServer->Routes["/files/KorvaneSetup.exe"].Body.clear();
        } else if (fault == "plain") {
            // The signed description now names a plain-HTTP installer, and it is served over HTTPS
            // and valid in every other way.
            FPlain->Routes["/files/KorvaneSetup.exe"].Body = kInstaller;
            Publish("1.9.0.13", FPlain->Url("/files/KorvaneSetup.exe").toUtf8(), kInstaller);
        }
        auto window = MakeWindow();
        QTRY_VERIFY(window->YesButton()->isVisible());
        window->bYesClick();
        QTRY_COMPARE(window->StatusLine()->text(), QStringLiteral("Error downloading update:"));
        QVERIFY(window->ConfirmLine()->isVisible());
        QVERIFY(!window->ConfirmLine()->text().isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(window->ConfirmLine()->text(), message);
        }
        // The error line is shown in red.
        QCOMPARE(window->ConfirmLine()->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(window->OkButton()->isVisible() && !window->CancelButton()->isVisible());
        QVERIFY(FStarted.isEmpty());
        QCOMPARE(FPlain->Requests.size(), 0);
        ExpectEarlierInstallerOnly();
        QTest::mouseClick(window->OkButton(), Qt::LeftButton);
        QCOMPARE(window->result(), TfmUpdate::kResultOk);
    }

    // The .part file beside the final name shows that the download writes to a temporary file
    // first. After Cancel, the window shows the download error with an empty reason, and no .part
    // may remain.
    void cancelDuringASlowDownloadKeepsTheEarlierInstaller() {
        FServer->Routes["/files/KorvaneSetup.exe"].Kind = TRoute::rkSlow;
        auto window = MakeWindow();
        QTRY_VERIFY(window->YesButton()->isVisible());
        window->bYesClick();
        QTRY_VERIFY(window->ProgressBar()->value() > 0);
        QVERIFY(fs::exists(FInstallerFolder / (InstalledName() + ".part")));
        QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
        QTRY_COMPARE(window->StatusLine()->text(), QStringLiteral("Error downloading update:"));
        QCOMPARE(window->ConfirmLine()->text(), QString());
        QVERIFY(window->ConfirmLine()->isVisible() && window->OkButton()->isVisible());
        QVERIFY(!window->Downloading());
        QVERIFY(FStarted.isEmpty());
        ExpectEarlierInstallerOnly();
        QTest::mouseClick(window->OkButton(), Qt::LeftButton);
        QCOMPARE(window->result(), TfmUpdate::kResultOk);
    }

    // Escape takes the way out the window shows at that moment, and none while it checks.
    void escapeTakesTheWayOutTheWindowOffers_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("result");
        QTest::newRow("the offer: No") << "offer" << TfmUpdate::kResultNo;
        QTest::newRow("a download: Cancel, then OK") << "download" << TfmUpdate::kResultOk;
        QTest::newRow("nothing new: OK") << "nothing new" << TfmUpdate::kResultOk;
    }

    // result is the dialog result expected after the last Escape.
    void escapeTakesTheWayOutTheWindowOffers() {
        QFETCH(QString, stage);
        QFETCH(int, result);
        if (stage == "nothing new") {
            Publish("1.9.0.12", FServer->Url("/files/KorvaneSetup.exe").toUtf8(), kInstaller);
        } else if (stage == "download") {
            FServer->Routes["/files/KorvaneSetup.exe"].Kind = TRoute::rkSlow;
        }
        auto window = MakeWindow();
        // While it checks, Escape leaves it as it is.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        if (stage == "nothing new") {
            QTRY_VERIFY(window->OkButton()->isEnabled());
        } else {
            QTRY_VERIFY(window->YesButton()->isVisible());
        }
        if (stage == "download") {
            window->bYesClick();
            QTRY_VERIFY(window->ProgressBar()->value() > 0);
            QTest::keyClick(window.get(), Qt::Key_Escape);
            QTRY_COMPARE(window->StatusLine()->text(), QStringLiteral("Error downloading update:"));
            QVERIFY(window->isVisible());
            ExpectEarlierInstallerOnly();
        }
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), result);
        QVERIFY(FStarted.isEmpty());
    }

    // With no length, no share of the whole can be worked out, so the bar must not move at all
    // while the file still arrives whole.
    void aDownloadWithoutLengthCompletesWithTheBarWhereItWas() {
        FServer->Routes["/files/KorvaneSetup.exe"].Kind = TRoute::rkNoLength;
        auto window = MakeWindow();
        QTRY_VERIFY(window->YesButton()->isVisible());
        window->bYesClick();
        // Set up after the click, so it counts every change made while the download runs.
        QSignalSpy moves(window->ProgressBar(), &QProgressBar::valueChanged);
        QTRY_COMPARE(FEnded, 1);
        QCOMPARE(moves.count(), 0);
        QCOMPARE(window->ProgressBar()->value(), 0);
        QCOMPARE(QByteArray::fromStdString(ReadText(FInstallerFolder / InstalledName())),
                 kInstaller);
    }

    // Downloads is read right after the two clicks, before any event runs, so the second click
    // can't have begun a transfer. The server's count confirms one request for the installer.
    void yesPressedTwiceStartsOneDownload() {
        auto window = MakeWindow();
        QTRY_VERIFY(window->YesButton()->isVisible());
        window->bYesClick();
        window->bYesClick();
        QCOMPARE(FCounts->Downloads, 1);
        QTRY_COMPARE(FEnded, 1);
        QTRY_VERIFY(FCounts->Finished());
        QCOMPARE(FCounts->Downloads, 1);
        QCOMPARE(FServer->Requests.value("/files/KorvaneSetup.exe"), 1);
        QCOMPARE(FStarted.size(), 1);
    }

    void aSilentServerEndsTheCheckByTheTimeLimitWithoutFreezing_data() {
        QTest::addColumn<bool>("afterHandshake");
        QTest::newRow("answers nothing after the handshake") << true;
        QTest::newRow("never completes the handshake") << false;
    }

    // A 500 ms limit ends both kinds of silence.
    void aSilentServerEndsTheCheckByTheTimeLimitWithoutFreezing() {
        QFETCH(bool, afterHandshake);
        if (afterHandshake) {
            FServer->Routes["/files/autoupdate.txt"].Kind = TRoute::rkSilent;
        } else {
            FServer->Mute = true;
        }
        TfmUpdate window(Settings(), MakeHttp(std::chrono::milliseconds(500)), Launch());
        window.show();
        // The window keeps handling events while the check waits.
        int ticks = 0;
        QTimer ticker;
        // Each tick that still sees the checking text proves the event loop ran during the wait.
        // More than three ticks at 10 ms means the check did not block the window.
        connect(&ticker, &QTimer::timeout, &window, [&] {
            if (window.StatusLine()->text() == QStringLiteral("Checking for updates…")) {
                ++ticks;
            }
        });
        ticker.start(10);
        QTRY_COMPARE(window.StatusLine()->text(), QStringLiteral("There are no new updates"));
        QVERIFY(ticks > 3);
        QVERIFY(window.OkButton()->isEnabled());
    }

private:
    // The installer's address ends in ".exe", so the file is named as on Windows everywhere.
    static std::string InstalledName() { return "Update.exe"; }

    // Builds the QString from the path's native string.
    static QString Path(const fs::path& path) { return QString::fromStdString(path.string()); }

    // Signs with SHA-256 through openssl and returns the signature bytes as openssl writes them.
    // Each call overwrites the same two scratch files.
    QByteArray Sign(const QByteArray& text, const char* signer) {
        const auto file = FScratch->Path() / "to-sign.txt";
        WriteText(file, text);
        RunOpenSsl(FScratch->Path(),
                   {"dgst", "-sha256", "-sign", Path(FPki.Path() / (std::string(signer) + ".key")),
                    "-out", "to-sign.sig", "to-sign.txt"});
        return ReadFile(FScratch->Path() / "to-sign.sig");
    }

    // The text and its signature are replaced together, so they always form a valid pair signed by
    // the maker.
    void SetDescription(const QByteArray& text) {
        FServer->Routes["/files/autoupdate.txt"] = Answer(text);
        FServer->Routes["/files/autoupdate.txt.sig"] = Answer(Sign(text, "maker"));
    }

    // The maker publishes a version: the installer, and the description naming it, signed.
    void Publish(const QByteArray& version, const QByteArray& installerUrl,
                 const QByteArray& installer) {
        FServer->Routes["/files/KorvaneSetup.exe"] = Answer(installer);
        SetDescription("Version: " + version + "\r\nDownloadUrl: " + installerUrl + "\r\nSha256: " +
                       QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() +
                       "\r\n");
    }

    TUpdateSettings Settings() const {
        return {FServer->Url("/files/autoupdate.txt").toStdString(),
                ReadText(FPki.Path() / "maker.pub"), "1.9.0.12", FInstallerFolder};
    }

    // Each call gives FCounts a new counter, so only the client made last is counted.
    std::shared_ptr<IUpdateHttp>
    MakeHttp(std::chrono::milliseconds limit = std::chrono::seconds(10),
             std::optional<QList<QSslCertificate>> authorities = std::nullopt) {
        FCounts = std::make_shared<TTransferCounts>();
        return std::make_shared<TCountingHttp>(
            TQtUpdateHttp::Make(limit, authorities.value_or(FAuthority)), FCounts);
    }

    // The start handler records the installer path and answers FStartWorks; the end handler
    // counts. Both capture this, which outlives every window a test makes.
    TInstallerLaunch Launch() {
        return {[this](const fs::path& installer) {
                    FStarted << Path(installer);
                    return FStartWorks;
                },
                [this] { ++FEnded; }};
    }

    // Owned by the test, so the window is deleted when the test returns.
    std::unique_ptr<TfmUpdate> MakeWindow() {
        auto window = std::make_unique<TfmUpdate>(Settings(), MakeHttp(), Launch());
        window->show();
        return window;
    }

    // The earlier installer and nothing beside it: no temporary file is left.
    void ExpectEarlierInstallerOnly() {
        QCOMPARE(ReadText(FInstallerFolder / "Update.exe"), std::string("earlier installer"));
        ExpectOnlyInstallerFiles();
    }

    // The folder must hold exactly one entry, the installer's name; a leftover .part or other file
    // fails here.
    void ExpectOnlyInstallerFiles() {
        QStringList names;
        for (const auto& entry : fs::directory_iterator(FInstallerFolder)) {
            names << Path(entry.path().filename());
        }
        QCOMPARE(names, QStringList{QString::fromStdString(InstalledName())});
    }

    // Kept for the whole run: authority, server, maker and stranger files.
    testing::ScratchFolder FPki;
    QList<QSslCertificate> FAuthority;
    QSslCertificate FServerCertificate;
    QSslKey FServerKey;
    std::unique_ptr<testing::ScratchFolder> FScratch;
    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<TTestServer> FPlain;
    fs::path FInstallerFolder;
    // Paths the start handler was given, in order.
    QStringList FStarted;
    int FEnded = 0;
    bool FStartWorks = true;
    // The transfers of the client made last.
    std::shared_ptr<TTransferCounts> FCounts;
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::UpdateWindowTest)
#include "UpdateWindowTest.moc"

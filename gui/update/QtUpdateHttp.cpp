/*
 * Runs the update check's HTTP requests on a QNetworkAccessManager. Fetch, FetchAtMost and
 * Download each create a shared TTransfer that holds the caller's handlers. Start turns the
 * address into a reply and registers it in FTransfers, and Finish decides how the transfer ended
 * once the reply finishes. The redirect check, the time limit, TakeData and Cancel record Error
 * and Cancelled in the TTransfer, and Finish reads them later, so a reason recorded before an
 * abort wins over the cancellation Qt reports for that abort. TTransfer::End runs the done handler
 * at most once.
 */
#include "gui/update/QtUpdateHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <memory>

namespace korvane {

namespace {

// True only for a valid URL whose scheme is https in any letter case; it is checked for the
// starting address and for every redirect target.
bool IsHttps(const QUrl& url) {
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Shared by the reply's lambdas and FTransfers, so it outlives whichever of them lets go first;
// the method that creates it fills either FetchDone or Download.
struct TQtUpdateHttp::TTransfer {
    std::function<void(const TEnd&, std::string)> FetchDone;
    TDownloadHandlers Download;
    std::string Body;
    // A fetch's body ends the transfer as too large once it passes this.
    std::size_t MaxBytes = std::numeric_limits<std::size_t>::max();
    std::string Error;
    bool Cancelled = false;
    bool Ended = false;

    // Ended keeps a second End from running a handler twice. A fetch gets its body moved out only
    // on success and an empty string otherwise; a download's Done sees only the end.
    void End(TEnd end) {
        if (Ended) {
            return;
        }
        Ended = true;
        if (FetchDone) {
            FetchDone(end, end.Ok() ? std::move(Body) : std::string());
        } else if (Download.Done) {
            Download.Done(end);
        }
    }
};

TQtUpdateHttp::TQtUpdateHttp(std::chrono::milliseconds timeLimit,
                             QList<QSslCertificate> extraAuthorities, QObject* parent)
    : QObject(parent), FManager(new QNetworkAccessManager(this)), FTimeLimit(timeLimit),
      FExtraAuthorities(std::move(extraAuthorities)) {
    FManager->setCookieJar(nullptr);
}

std::shared_ptr<TQtUpdateHttp> TQtUpdateHttp::Make(std::chrono::milliseconds timeLimit,
                                                   QList<QSslCertificate> extraAuthorities) {
    // The deleter goes through deleteLater, so freeing the object needs the event loop of its
    // thread to run again.
    return {new TQtUpdateHttp(timeLimit, std::move(extraAuthorities)),
            [](TQtUpdateHttp* http) { http->deleteLater(); }};
}

TQtUpdateHttp::~TQtUpdateHttp() {
    // Nobody is left to hear how the transfers end.
    for (const auto& [reply, transfer] : FTransfers) {
        if (reply) {
            // Disconnecting first keeps the finished signal that abort emits from reaching Finish,
            // whose lambda captures this object.
            reply->disconnect();
            reply->abort();
        }
    }
}

QNetworkReply* TQtUpdateHttp::Start(const std::string& url, bool wholeTransferLimit,
                                    const std::shared_ptr<TTransfer>& transfer) {
    const QUrl address(QString::fromStdString(url));
    if (!IsHttps(address)) {
        // Handlers run later, never inside the call.
        QTimer::singleShot(0, this, [transfer] { transfer->End({kNotHttpsText}); });
        // Null tells the caller to attach no data handlers; the transfer never enters FTransfers,
        // so Cancel cannot reach it.
        return nullptr;
    }
    QNetworkRequest request(address);
    // With this policy Qt waits for redirectAllowed, which the redirected handler below emits only
    // for an HTTPS target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // AlwaysNetwork bypasses any cache, so each check sees the server's current answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Content-Type", "text/html, */*");
    // Qt aborts a reply that transfers no bytes for this long; Finish reports that cancellation,
    // when no other reason was recorded, as no answer.
    request.setTransferTimeout(static_cast<int>(FTimeLimit.count()));
    // The default configuration keeps the system's trust store; the extra authorities are added to
    // it, not put in its place.
    auto ssl = QSslConfiguration::defaultConfiguration();
    if (!FExtraAuthorities.isEmpty()) {
        ssl.addCaCertificates(FExtraAuthorities);
    }
    request.setSslConfiguration(ssl);

    auto* reply = FManager->get(request);
    // Registered before any signal can arrive, so Cancel and the destructor can reach the reply;
    // the QPointer turns null if the reply is deleted first.
    FTransfers.emplace_back(reply, transfer);
    connect(reply, &QNetworkReply::redirected, this, [reply, transfer](const QUrl& target) {
        if (IsHttps(target)) {
            emit reply->redirectAllowed();
        } else {
            transfer->Error = kRedirectNotHttpsText;
            reply->abort();
        }
    });
    if (wholeTransferLimit) {
        // A server that trickles its answer must not keep the check alive either.
        auto* limit = new QTimer(reply);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, reply, [reply, transfer] {
            // The error is recorded before the abort so Finish reports kNoAnswerText rather than
            // the cancellation itself.
            transfer->Error = kNoAnswerText;
            reply->abort();
        });
        limit->start(FTimeLimit);
    }
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, transfer] { Finish(reply, transfer); });
    return reply;
}

void TQtUpdateHttp::Finish(QNetworkReply* reply, const std::shared_ptr<TTransfer>& transfer) {
    // Erased first so a later Cancel no longer sees this reply; deleteLater keeps it readable for
    // the rest of this call.
    std::erase_if(FTransfers, [reply](const auto& entry) { return entry.first == reply; });
    reply->deleteLater();
    TEnd end;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The checks run in priority order: Cancel, then a reason this object recorded, then Qt's
    // cancellation, then a network error without any HTTP status, then any status but 200 (404
    // with reason "Not Found" gives "Not Found", without a reason "404"); only a 200 without error
    // succeeds.
    if (transfer->Cancelled) {
        end.Cancelled = true;
    } else if (!transfer->Error.empty()) {
        end.Error = transfer->Error;
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        end.Error = kNoAnswerText;
    } else if (reply->error() != QNetworkReply::NoError && status == 0) {
        end.Error = reply->errorString().toStdString();
    } else if (status != 200) {
        const auto reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        end.Error = reason.isEmpty() ? std::to_string(status) : reason.toStdString();
    } else if (reply->error() != QNetworkReply::NoError) {
        end.Error = reply->errorString().toStdString();
    } else if (transfer->FetchDone) {
        // Appends what readyRead has not yet taken; the limit is checked again so the last piece
        // cannot slip past MaxBytes.
        transfer->Body += reply->readAll().toStdString();
        if (transfer->Body.size() > transfer->MaxBytes) {
            end.Error = kTooLargeText;
        }
    }
    transfer->End(std::move(end));
}

void TQtUpdateHttp::TakeData(QNetworkReply* reply, const std::shared_ptr<TTransfer>& transfer,
                             std::function<std::string(std::string_view data)> take) {
    // Each readyRead drains the reply, so data for a non-200 status or after an error or
    // cancellation is read and dropped instead of staying buffered.
    connect(reply, &QNetworkReply::readyRead, this, [reply, transfer, take = std::move(take)] {
        const auto data = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200 || !transfer->Error.empty() || transfer->Cancelled) {
            return;
        }
        auto error =
            take(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        if (!error.empty()) {
            transfer->Error = std::move(error);
            // The abort leads to finished, where Finish reports this error.
            reply->abort();
        }
    });
}

void TQtUpdateHttp::Fetch(const std::string& url,
                          std::function<void(const TEnd& end, std::string body)> done) {
    // The largest size_t as limit means the too-large check never triggers.
    FetchAtMost(url, std::numeric_limits<std::size_t>::max(), std::move(done));
}

void TQtUpdateHttp::FetchAtMost(const std::string& url, std::size_t maxBytes,
                                std::function<void(const TEnd& end, std::string body)> done) {
    auto transfer = std::make_shared<TTransfer>();
    transfer->FetchDone = std::move(done);
    transfer->MaxBytes = maxBytes;
    // true: the whole fetch, not only a silence, is bounded by the time limit.
    auto* reply = Start(url, true, transfer);
    if (reply == nullptr) {
        return;
    }
    // The body is taken as it comes, so a server that never ends it is cut off at the limit
    // rather than filling the memory until the time limit.
    TakeData(reply, transfer, [transfer = transfer.get()](std::string_view data) -> std::string {
        // Example: with MaxBytes 1000 and 900 bytes held, a 200-byte piece would make 1100, so the
        // transfer ends and the body never grows past the limit.
        if (transfer->Body.size() + data.size() > transfer->MaxBytes) {
            return kTooLargeText;
        }
        transfer->Body += data;
        return {};
    });
}

void TQtUpdateHttp::Download(const std::string& url, TDownloadHandlers handlers) {
    auto transfer = std::make_shared<TTransfer>();
    transfer->Download = std::move(handlers);
    // false: a download is bounded only by Qt's transfer timeout, so a long but steady download is
    // not cut off.
    auto* reply = Start(url, false, transfer);
    if (reply == nullptr) {
        return;
    }
    // The caller's Data handler gets each piece; a non-empty string it returns aborts the download
    // with that error.
    TakeData(reply, transfer, transfer->Download.Data);
    connect(
        reply, &QNetworkReply::downloadProgress, this, [reply, transfer](qint64 received, qint64) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Qt reports the bytes received as the total once a transfer of unknown length
            // ends; only the server's announcement counts as a length.
            bool announced = false;
            const auto total =
                reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
            if (status == 200 && transfer->Error.empty() && !transfer->Cancelled &&
                transfer->Download.Progress) {
                // Example: with Content-Length 5000 and 2500 bytes received the handler gets
                // (2500, 5000); with no header or a zero length the total is -1.
                transfer->Download.Progress(received, announced && total > 0 ? total : -1);
            }
        });
}

void TQtUpdateHttp::Cancel() {
    // Works on a copy because each abort emits finished at once and Finish erases from FTransfers.
    // Every transfer is marked first, so each Finish reached through an abort reports
    // cancellation.
    const auto transfers = FTransfers;
    for (const auto& [reply, transfer] : transfers) {
        transfer->Cancelled = true;
    }
    for (const auto& [reply, transfer] : transfers) {
        if (reply) {
            reply->abort();
        }
    }
}

} // namespace korvane

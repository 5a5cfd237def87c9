#pragma once

#include "update/UpdateHttp.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace korvane {

// The update check's HTTP over Qt Network, asynchronous on the thread that owns it, so the window
// never waits on the network. HTTPS only, certificates checked against the system's trust store,
// redirects followed only to HTTPS, cookies neither sent nor kept.
class TQtUpdateHttp : public QObject, public IUpdateHttp {
    Q_OBJECT
public:
    // timeLimit: a fetch ends after this time, a download after this long without data.
    // extraAuthorities: trusted besides the system's (a test's own authority).
    // The last owner often lets go inside a done handler, that is inside a signal of one of the
    // object's replies; the object is then deleted only when control is back in the event loop.
    static std::shared_ptr<TQtUpdateHttp>
    Make(std::chrono::milliseconds timeLimit = std::chrono::seconds(10),
         QList<QSslCertificate> extraAuthorities = {});

    explicit TQtUpdateHttp(std::chrono::milliseconds timeLimit = std::chrono::seconds(10),
                           QList<QSslCertificate> extraAuthorities = {}, QObject* parent = nullptr);
    ~TQtUpdateHttp() override;

    void Fetch(const std::string& url,
               std::function<void(const TEnd& end, std::string body)> done) override;
    void FetchAtMost(const std::string& url, std::size_t maxBytes,
                     std::function<void(const TEnd& end, std::string body)> done) override;
    void Download(const std::string& url, TDownloadHandlers handlers) override;
    void Cancel() override;

private:
    struct TTransfer;
    // The reply for the address, or null after done was told why there is none.
    QNetworkReply* Start(const std::string& url, bool wholeTransferLimit,
                         const std::shared_ptr<TTransfer>& transfer);
    void Finish(QNetworkReply* reply, const std::shared_ptr<TTransfer>& transfer);
    // Hands each piece of a good answer's body to take as it arrives; an error take returns ends
    // the transfer with that error.
    void TakeData(QNetworkReply* reply, const std::shared_ptr<TTransfer>& transfer,
                  std::function<std::string(std::string_view data)> take);

    QNetworkAccessManager* FManager;
    std::chrono::milliseconds FTimeLimit;
    QList<QSslCertificate> FExtraAuthorities;
    std::vector<std::pair<QPointer<QNetworkReply>, std::shared_ptr<TTransfer>>> FTransfers;
};

} // namespace korvane

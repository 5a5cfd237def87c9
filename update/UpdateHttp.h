#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace korvane {

// What ends a fetch whose body passes its size.
inline constexpr const char* kTooLargeText = "The server's answer is larger than expected";

// The update check's view of HTTP. An implementation fetches only "https:" addresses, checks
// the server's certificate, follows a redirect only to another "https:" address and gives up on
// a server that stays silent for its time limit. Its calls return at once; the handlers run
// later on the thread that made the call, never on another, and each transfer ends with exactly
// one call of its done handler.
class IUpdateHttp {
public:
    virtual ~IUpdateHttp() = default;

    // How a transfer ended: Error is empty on success; a cancelled transfer has Cancelled set.
    struct TEnd {
        std::string Error;
        bool Cancelled = false;
        bool Ok() const { return Error.empty() && !Cancelled; }
    };

    // A small file, whole, in memory; only status 200 counts.
    virtual void Fetch(const std::string& url,
                       std::function<void(const TEnd& end, std::string body)> done) = 0;

    // A small file of at most maxBytes, whole, in memory; only status 200 counts, and a longer
    // body ends the transfer with kTooLargeText. An implementation stops receiving as soon as the
    // body passes maxBytes, so that a server that never ends it cannot fill the memory; this one,
    // for an implementation that has Fetch alone, refuses the longer body once it is whole.
    virtual void FetchAtMost(const std::string& url, std::size_t maxBytes,
                             std::function<void(const TEnd& end, std::string body)> done) {
        Fetch(url, [maxBytes, done = std::move(done)](const TEnd& end, std::string body) {
            if (end.Ok() && body.size() > maxBytes) {
                done({kTooLargeText}, {});
            } else {
                done(end, std::move(body));
            }
        });
    }

    struct TDownloadHandlers {
        // A piece of the body; a non-empty answer ends the transfer with that error.
        std::function<std::string(std::string_view data)> Data;
        // Bytes so far and the announced length, -1 when the server announced none.
        std::function<void(std::int64_t received, std::int64_t total)> Progress;
        std::function<void(const TEnd& end)> Done;
    };
    // A file streamed to the handlers; only status 200 counts, other statuses end with the
    // server's status text as the error.
    virtual void Download(const std::string& url, TDownloadHandlers handlers) = 0;

    // Ends every running transfer; their done handlers report Cancelled.
    virtual void Cancel() = 0;
};

// The errors an implementation reports in its own words.
inline constexpr const char* kNotHttpsText = "The address is not an HTTPS address";
inline constexpr const char* kRedirectNotHttpsText =
    "The server redirected to an address that is not HTTPS";
inline constexpr const char* kNoAnswerText = "The server did not answer in time";

} // namespace korvane

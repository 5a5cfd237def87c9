#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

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

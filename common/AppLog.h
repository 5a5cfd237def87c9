#pragma once

// The common layer: the services every subsystem shares, built on base and platform: the day's
// log (this header), the language controller and its translation hook, the message bus, number
// formats and small utilities. Nothing here knows of drives, scans or pages.

#include "base/DateTime.h"
#include "base/TextFormat.h"
#include "platform/LockedFile.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

// The log's threshold, and the kind of a single message: Errors marks an error line, Warnings a
// warning line and All an information line.
enum class TLogLevel { None = 0, Errors = 1, Warnings = 2, All = 3 };

// Raised when the log cannot reach its file for a reason other than a busy name.
class ELogWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's daily log: one file per day ("<prefix>yyyy-mm-dd.log") in a folder of its own,
// each line "hh:nn:ss   #<thread id>    [Kind]: text"; UTF-16LE with a byte-order mark and CR LF
// on Windows, UTF-8 with LF elsewhere. On Linux a day's file that an older version began in
// UTF-16 is left as it is, and the day goes on in "<prefix>yyyy-mm-dd.1.log". Lines collect in a
// memory buffer; errors and warnings reach the file before WriteLog returns, information lines
// almost at once, and what is left with the next CommitTimerTick, which the owner calls once a
// second. Any thread may write.
class TAppLog {
public:
    using TClock = std::function<TLocalTime()>;

    TAppLog();
    // Commits what is still buffered.
    ~TAppLog();
    TAppLog(const TAppLog&) = delete;
    TAppLog& operator=(const TAppLog&) = delete;

    // Sets the file name prefix, the folder (empty: "Logs" in the per-user folder of appName),
    // the clean-up period in days (0 or less: never) and the threshold, and closes the open file so
    // that the next commit opens the file for these settings.
    void Initialize(std::string_view appName, std::string_view fileNamePrefix,
                    const std::filesystem::path& logPath, int autoCleanPeriod, TLogLevel level);

    // Throws ELogWriteError when the text could not be buffered or committed.
    void WriteLog(std::string_view text, TLogLevel kind);
    void WriteLogFmt(std::string_view format, std::initializer_list<TFormatValue> values,
                     TLogLevel kind);
    // The text, a line break and the error's message, as an error line.
    void WriteLogException(std::string_view text, const std::exception& error);

    // Moves the buffer to the file; a buffer that finds no file stays for the next commit.
    void Commit();
    // The one-second tick: commits unless a line was committed within the last millisecond.
    void CommitTimerTick();
    // Closes the file without touching the buffer; the next commit opens it again.
    void Detach();

    // The file currently written (empty before the first commit).
    std::filesystem::path LogFileName() const;
    TLogLevel Level() const { return FLevel.load(std::memory_order_relaxed); }
    int AutoCleanPeriod() const;

    // Replaces the source of the current local time (tests fix "now" with it).
    void SetClock(TClock clock);

private:
    TLocalTime Now() const;
    bool IsCommitDue();
    void OpenLogFile();
    bool TryOpen(const std::filesystem::path& fileName);
    void CleanOldLogFiles();
    void CommitLocked();

    std::filesystem::path FLogPath;
    std::filesystem::path FLogFileName;
    int FAutoCleanPeriod = 0;
    platform::TLockedFile FLogStream;
    mutable std::recursive_mutex FLoggerCS;
    std::atomic<TLogLevel> FLevel{TLogLevel::None};
    std::string FBufferStream; // as the file's bytes
    TLocalTime FLastWrite{};
    std::string FLogFileNamePrefix;
    TClock FClock;
};

// The process-wide log, created on the first call and never destroyed; what is still buffered
// when the process exits normally is committed then.
TAppLog& AppLog();

} // namespace korvane

#include "common/AppLog.h"

#include "base/TextEncoding.h"
#include "common/CommonUtils.h"
#include "platform/FileTimes.h"
#include "platform/LocalClock.h"
#include "platform/SystemQueries.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace korvane {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Windows keeps the log in UTF-16LE with CR LF, as its tools expect; elsewhere it is UTF-8 with LF
// and no byte-order mark, so that grep and less read it as they find it.
#if defined(_WIN32)
constexpr bool kUtf16File = true;
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr bool kUtf16File = false;
constexpr std::string_view kLineEnd = "\n";
#endif
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
// The name a day's log goes on under where an older version began that day's file in UTF-16.
constexpr std::string_view kUtf8Sequel = ".1";

constexpr std::string_view kWriteErrorText =
    "Unable to write log. Please check program settings and then re-enable logging.\n"
    "Error Message: ";
constexpr std::string_view kCleanErrorText = "Unable to delete old log files. Please check "
                                             "program settings and then re-enable this feature.";
constexpr int kOpenAttempts = 5;
constexpr auto kOpenRetryDelay = 500ms;
constexpr std::size_t kCopyBlockSize = 1 << 20;
constexpr std::size_t kThreadIdWidth = 10;
constexpr std::u16string_view kLogExtension = u".log";
constexpr std::u16string_view kUtf8SequelExtension = u".1.log";
constexpr std::size_t kNameDateLength = 10;

std::string_view KindWord(TLogLevel kind) {
    switch (kind) {
    case TLogLevel::Errors:
        return "Error";
    case TLogLevel::Warnings:
        return "Warning";
    default:
        return "Info";
    }
}

std::string PaddedThreadId() {
    auto id = std::to_string(platform::CurrentThreadOsId());
    if (id.size() < kThreadIdWidth) {
        id.append(kThreadIdWidth - id.size(), ' ');
    }
    return id;
}

// A line as the file holds it: line ends made the file's own, then encoded.
std::string FileBytes(std::string_view text) {
    std::string line;
    line.reserve(text.size() + kLineEnd.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += text[i] == '\r' ? 1 : 0;
            line += kLineEnd;
        } else {
            line += text[i];
        }
    }
    line += kLineEnd;
    if constexpr (!kUtf16File) {
        return line;
    }
    std::string bytes;
    const auto units = Utf8ToUtf16(line);
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

bool BeginsInUtf16(const fs::path& file) {
    // Only a file is read: a pipe under the name would wait for a writer for ever.
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error))) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    char mark[2] = {};
    return in.read(mark, sizeof mark) && std::string_view(mark, sizeof mark) == kUtf16Mark;
}

ELogWriteError WriteError(std::string_view reason) {
    return ELogWriteError(std::string(kWriteErrorText) + std::string(reason));
}

// The day a log file name carries ("<prefix>yyyy-mm-dd.log"), when its ten characters are one.
// Other files that merely share the prefix and the length, such as "kvxshopping12.log", are not
// the log's to delete.
std::optional<std::chrono::year_month_day> NameDate(std::u16string_view date) {
    if (date.size() != kNameDateLength || date[4] != u'-' || date[7] != u'-') {
        return std::nullopt;
    }
    int parts[3] = {};
    const std::pair<std::size_t, std::size_t> places[] = {{0, 4}, {5, 2}, {8, 2}};
    for (std::size_t part = 0; part < 3; ++part) {
        for (const char16_t c : date.substr(places[part].first, places[part].second)) {
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            parts[part] = parts[part] * 10 + (c - u'0');
        }
    }
    const std::chrono::year_month_day parsed{std::chrono::year{parts[0]},
                                             std::chrono::month{static_cast<unsigned>(parts[1])},
                                             std::chrono::day{static_cast<unsigned>(parts[2])}};
    return parsed.ok() ? std::optional(parsed) : std::nullopt;
}

} // namespace

TAppLog::TAppLog()
    : FLastWrite(MidnightOf(kDayZero)), FClock([] { return platform::LocalNow(); }) {}

TAppLog::~TAppLog() {
    std::lock_guard lock(FLoggerCS);
    try {
        CommitLocked();
    } catch (const std::exception&) {
        // Nothing is left to report a failure to while the log goes.
    }
}

void TAppLog::Initialize(std::string_view appName, std::string_view fileNamePrefix,
                         const fs::path& logPath, int autoCleanPeriod, TLogLevel level) {
    std::lock_guard lock(FLoggerCS);
    FLogFileNamePrefix = fileNamePrefix;
    const auto defaultFolder = GetLogsFolder(appName) / "";
    auto folder = logPath.empty() ? defaultFolder : logPath / "";
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        folder = defaultFolder;
        fs::create_directories(folder, error);
    }
    FLogPath = folder;
    FAutoCleanPeriod = autoCleanPeriod;
    FLevel.store(level, std::memory_order_relaxed);
    FLogStream.Close();
}

void TAppLog::WriteLog(std::string_view text, TLogLevel kind) {
    if (kind == TLogLevel::None || kind > Level()) {
        return;
    }
    std::lock_guard lock(FLoggerCS);
    try {
        FBufferStream += FileBytes(FormatTime(Now()) + "   #" + PaddedThreadId() + "    " +
                                   FormatText("[%0:s]: %1:s", {KindWord(kind), text}));
        if (kind == TLogLevel::Errors || kind == TLogLevel::Warnings || IsCommitDue()) {
            CommitLocked();
        }
    } catch (const ELogWriteError&) {
        throw;
    } catch (const std::exception& error) {
        throw WriteError(error.what());
    }
}

void TAppLog::WriteLogFmt(std::string_view format, std::initializer_list<TFormatValue> values,
                          TLogLevel kind) {
    if (kind == TLogLevel::None || kind > Level()) {
        return;
    }
    WriteLog(FormatText(format, values), kind);
}

void TAppLog::WriteLogException(std::string_view text, const std::exception& error) {
    WriteLog(std::string(text) + "\n" + error.what(), TLogLevel::Errors);
}

void TAppLog::Commit() {
    std::lock_guard lock(FLoggerCS);
    CommitLocked();
}

void TAppLog::CommitTimerTick() {
    std::lock_guard lock(FLoggerCS);
    if (IsCommitDue()) {
        CommitLocked();
    }
}

void TAppLog::Detach() {
    std::lock_guard lock(FLoggerCS);
    FLogStream.Close();
}

fs::path TAppLog::LogFileName() const {
    std::lock_guard lock(FLoggerCS);
    return FLogFileName;
}

int TAppLog::AutoCleanPeriod() const {
    std::lock_guard lock(FLoggerCS);
    return FAutoCleanPeriod;
}

void TAppLog::SetClock(TClock clock) {
    std::lock_guard lock(FLoggerCS);
    FClock = std::move(clock);
}

TLocalTime TAppLog::Now() const {
    return FClock();
}

// Due when the last due-check lies at least a whole millisecond away. Local time may step back
// (the end of daylight saving time), so either direction counts; otherwise lines would wait
// for the clock to catch up.
bool TAppLog::IsCommitDue() {
    const auto now = Now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - FLastWrite);
    if (elapsed.count() == 0) {
        return false;
    }
    FLastWrite = now;
    return true;
}

void TAppLog::CommitLocked() {
    if (FBufferStream.empty()) {
        return;
    }
    OpenLogFile();
    if (!FLogStream.IsOpen() || FBufferStream.empty()) {
        return;
    }
    const std::string& bytes = FBufferStream;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto block = std::min(kCopyBlockSize, bytes.size() - written);
        const auto done = FLogStream.Append(bytes.data() + written, block);
        written += done;
        if (done < block) {
            break;
        }
    }
    if (written < bytes.size()) {
        // Keep what did not reach the file; the next commit reopens the file and goes on.
        FBufferStream.erase(0, kUtf16File ? written - written % 2 : written);
        FLogStream.Close();
        throw WriteError("The log file " + PathToUtf8(FLogFileName) + " could not be written.");
    }
    FBufferStream.clear();
}

void TAppLog::OpenLogFile() {
    if (FLogPath.empty()) {
        return;
    }
    try {
        std::error_code error;
        if (FLogStream.IsOpen() && !fs::exists(fs::symlink_status(FLogFileName, error))) {
            FLogStream.Close();
        }
        if (!FLogStream.IsOpen()) {
            if (!fs::is_directory(FLogPath, error) &&
                !(fs::create_directories(FLogPath, error), fs::is_directory(FLogPath, error))) {
                const auto program = platform::ProgramFilePath().stem();
                FLogPath = GetLogsFolder(PathToUtf8(program)) / "";
                fs::create_directories(FLogPath);
            }
            for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
                auto name = FLogFileNamePrefix + FormatDate(DateOf(Now()));
                if (attempt > 1) {
                    name += "copy" + std::to_string(attempt);
                }
                FLogFileName = FLogPath / PathFromUtf8(name + ".log");
                // A day's file that an older version began in UTF-16 stays whole, as it was
                // written: the day goes on in a file of its own rather than one of two encodings.
                if (!kUtf16File && BeginsInUtf16(FLogFileName)) {
                    FLogFileName =
                        FLogPath / PathFromUtf8(name + std::string(kUtf8Sequel) + ".log");
                }
                if (TryOpen(FLogFileName)) {
                    break;
                }
                std::this_thread::sleep_for(kOpenRetryDelay);
            }
        }
    } catch (const ELogWriteError&) {
        throw;
    } catch (const std::exception& error) {
        throw WriteError(error.what());
    }
    CleanOldLogFiles();
}

bool TAppLog::TryOpen(const fs::path& fileName) {
    using TOpenResult = platform::TLockedFile::TOpenResult;
    const auto result = FLogStream.Open(fileName);
    if (result == TOpenResult::Failed) {
        return false;
    }
    // A file left empty by an earlier start still needs its byte-order mark; one with lines
    // gets an empty line between them and this start's.
    const bool fresh = result == TOpenResult::Created || FLogStream.Size() == 0;
    const std::string head = fresh ? std::string(kUtf16File ? kUtf16Mark : "") : FileBytes("");
    if (!head.empty() && FLogStream.Append(head.data(), head.size()) != head.size()) {
        FLogStream.Close();
        return false;
    }
    return true;
}

void TAppLog::CleanOldLogFiles() {
    std::error_code error;
    if (FAutoCleanPeriod <= 0 || !fs::is_directory(FLogPath, error)) {
        return;
    }
    try {
        const auto limit = Now() - std::chrono::days{FAutoCleanPeriod};
        const auto prefix = Utf8ToUtf16(FLogFileNamePrefix);
        std::vector<fs::path> expired;
        for (const auto& entry : fs::directory_iterator(FLogPath)) {
            const auto name = Utf8ToUtf16(PathToUtf8(entry.path().filename()));
            const auto extension =
                name.ends_with(kUtf8SequelExtension) ? kUtf8SequelExtension : kLogExtension;
            if (name.size() != prefix.size() + kNameDateLength + extension.size() ||
                !name.starts_with(prefix) || !name.ends_with(extension)) {
                continue;
            }
            const auto nameDate =
                NameDate(std::u16string_view(name).substr(prefix.size(), kNameDateLength));
            // A link or a folder under a log's name is someone else's: only files go.
            if (!nameDate || !fs::is_regular_file(entry.symlink_status(error))) {
                continue;
            }
            const auto created = platform::FileCreationTime(entry.path());
            if (!created) {
                if (!fs::exists(fs::symlink_status(entry.path(), error))) {
                    continue;
                }
                throw std::runtime_error("Cannot read the creation time of " +
                                         PathToUtf8(entry.path()));
            }
            if (*created < limit || MidnightOf(*nameDate) < limit) {
                expired.push_back(entry.path());
            }
        }
        for (const auto& path : expired) {
            fs::remove(path, error);
        }
    } catch (const std::exception& failure) {
        FAutoCleanPeriod = 0;
        WriteLogException(kCleanErrorText, failure);
    }
}

TAppLog& AppLog() {
    static TAppLog* const log = [] {
        auto* created = new TAppLog;
        std::atexit([] {
            try {
                AppLog().Commit();
            } catch (const std::exception&) {
                // The process is ending; there is no one left to tell.
            }
        });
        return created;
    }();
    return *log;
}

} // namespace korvane

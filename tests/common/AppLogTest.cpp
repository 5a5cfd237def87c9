/*
 * Exercises TAppLog, which writes lines of the form "time, thread column, [kind]: text" to a file
 * named prefix plus local date in a log folder. Tests set the clock before Initialize, then write
 * at a level and read the file back with ReadLogText so both platforms compare against the same CR
 * LF text. Along the way they check fallback names when the day's name is taken, buffering while
 * nothing can be opened, level filtering and when lines reach the disk. They also cover removal of
 * files older than the period, whole lines under many threads, and moving to the user's state
 * folder when the given folder cannot be used.
 */
#include "common/AppLog.h"

#include "base/TextEncoding.h"
#include "platform/LocalClock.h"
#include "platform/SystemQueries.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// 2026-02-11 10:00:00 local time, one millisecond later at every reading, so that each
// information line is due for a commit.
TAppLog::TClock SteppingClock(TLocalTime start = MidnightOf(2026y / February / 11d) + 10h) {
    // The counter is shared by every copy of the returned clock and is atomic, so readings from
    // any thread step by exactly one millisecond. The first reading is start itself.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    return [start, ticks] { return start + milliseconds{ticks->fetch_add(1)}; };
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The file's text with CR LF line ends, whatever the system: on Windows decoded from UTF-16LE
// after its byte-order mark, elsewhere UTF-8 with LF ends and no mark.
std::string ReadLogText(const fs::path& path) {
    const auto bytes = ReadBytes(path);
#if defined(_WIN32)
    // An odd byte count could not be split into 16-bit units, so it is reported like a missing
    // mark.
    if (bytes.size() < 2 || bytes.substr(0, 2) != "\xFF\xFE" || bytes.size() % 2 != 0) {
        ADD_FAILURE() << path << " is not UTF-16LE with a byte-order mark";
        return {};
    }
    std::u16string units;
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        // Little-endian: the first byte of each pair is the low half of the unit.
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return Utf16ToUtf8(units);
#else
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xEF\xBB\xBF") ||
        bytes.find('\r') != std::string::npos) {
        ADD_FAILURE() << path << " is not UTF-8 with LF line ends and no byte-order mark";
        return {};
    }
    std::string text;
    for (const char c : bytes) {
        // LF is widened to CR LF, matching what the Windows branch yields.
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return text;
#endif
}

std::string ThreadColumn() {
    auto id = std::to_string(platform::CurrentThreadOsId());
    // The id is padded with spaces to at least 10 characters. With the 8-character time, the
    // column puts "[" at index 26 (8 + 3 + 1 + 10 + 4), which the threads test checks.
    id.resize(std::max<std::size_t>(id.size(), 10), ' ');
    return "   #" + id + "    ";
}

class AppLogTest : public ::testing::Test {
public:
    // The stepping clock must be in place before Initialize, since the day's file name comes from
    // the clock.
    void StartLog(TAppLog& log, int period = 7, TLogLevel level = TLogLevel::All) {
        log.SetClock(SteppingClock());
        log.Initialize("Korvane", "kvx", FLogs, period, level);
    }
    fs::path Today(std::string_view ending = "") const {
        return FLogs / ("kvx2026-02-11" + std::string(ending) + ".log");
    }

    testing::ScratchFolder FScratch;
    // Declared after FScratch, so the scratch folder exists by the time this path is built from
    // it.
    fs::path FLogs = FScratch.Path() / "Logs";
};

TEST_F(AppLogTest, WritesLinesWithTimeThreadIdAndKind) {
    TAppLog log;
    StartLog(log);
    // Every reading is only a millisecond apart, so all lines carry 10:00:00. A message's own line
    // breaks are kept, and the exception's text follows its message on the next line under
    // [Error].
    log.WriteLog("Application startup", TLogLevel::All);
    log.WriteLog("Disk gone", TLogLevel::Errors);
    log.WriteLog("first\r\nsecond", TLogLevel::Warnings);
    log.WriteLogFmt("%1:s of %0:d", {3, "Part"}, TLogLevel::All);
    log.WriteLogException("Failed to get release date", std::runtime_error("not a number"));
    log.WriteLog("Gr\xC3\xBC\xC3\x9F"
                 "e",
                 TLogLevel::All);
    log.Commit();

    ASSERT_EQ(log.LogFileName(), Today());
    const auto column = ThreadColumn();
    EXPECT_EQ(ReadLogText(Today()),
              "10:00:00" + column + "[Info]: Application startup\r\n" + "10:00:00" + column +
                  "[Error]: Disk gone\r\n" + "10:00:00" + column +
                  "[Warning]: first\r\nsecond\r\n" + "10:00:00" + column + "[Info]: Part of 3\r\n" +
                  "10:00:00" + column + "[Error]: Failed to get release date\r\nnot a number\r\n" +
                  "10:00:00" + column + "[Info]: Gr\xC3\xBC\xC3\x9F" + "e\r\n");

#if defined(_WIN32)
    std::string firstLine;
    // On Windows the raw first line is the byte-order mark and then each character with a zero
    // byte after it. The size check skips the two mark bytes.
    for (const char c : "\xFF\xFE" + ("10:00:00" + column + "[Info]: Application startup\r\n")) {
        firstLine += c;
        if (firstLine.size() > 2) {
            firstLine += '\0';
        }
    }
#else
    const std::string firstLine = "10:00:00" + column + "[Info]: Application startup\n";
#endif
    EXPECT_EQ(ReadBytes(Today()).substr(0, firstLine.size()), firstLine);
}

#if !defined(_WIN32)
// A day's file that an older version began in UTF-16 is left byte for byte: the day goes on in a
// UTF-8 file of its own, which the clean-up knows as the day's too.
TEST_F(AppLogTest, ADaysUtf16FileFromAnOlderVersionIsLeftAndTheDayGoesOnInItsOwnFile) {
    fs::create_directories(FLogs);
    // The length is given because the bytes hold zeros: a mark, then "10" and CR LF as UTF-16
    // units.
    const std::string old("\xFF\xFE"
                          "1\0"
                          "0\0"
                          "\r\0\n\0",
                          8);
    std::ofstream(Today(), std::ios::binary) << old;
    {
        TAppLog log;
        StartLog(log);
        log.WriteLog("Deleted: /home/u/x", TLogLevel::Errors);
        // The older file keeps the plain name, so this run takes the ".1" name for the same day.
        EXPECT_EQ(log.LogFileName(), Today(".1"));
    }
    EXPECT_EQ(ReadBytes(Today()), old);
    EXPECT_EQ(ReadLogText(Today(".1")),
              "10:00:00" + ThreadColumn() + "[Error]: Deleted: /home/u/x\r\n");

    // Ten days on, both files of the day are past a period of a week.
    TAppLog later;
    // 21 February is ten days after the files' date, past the seven-day period passed below.
    later.SetClock(SteppingClock(MidnightOf(2026y / February / 21d)));
    later.Initialize("Korvane", "kvx", FLogs, 7, TLogLevel::All);
    later.WriteLog("later", TLogLevel::Errors);
    EXPECT_FALSE(fs::exists(Today()));
    EXPECT_FALSE(fs::exists(Today(".1")));
}
#endif

TEST_F(AppLogTest, ReopeningTheDaysFileAppendsAnEmptyLine) {
    {
        TAppLog first;
        // The first log closes at the end of this block, so the second opens a file that already
        // holds text.
        StartLog(first);
        first.WriteLog("one", TLogLevel::Errors);
    }
    TAppLog second;
    StartLog(second);
    second.WriteLog("two", TLogLevel::Errors);
    // After Detach, the next write opens the file again, and again an empty line goes in before
    // the new text.
    second.Detach();
    second.WriteLog("three", TLogLevel::Errors);

    const auto column = ThreadColumn();
    EXPECT_EQ(ReadLogText(Today()), "10:00:00" + column + "[Error]: one\r\n\r\n" + "10:00:00" +
                                        column + "[Error]: two\r\n\r\n" + "10:00:00" + column +
                                        "[Error]: three\r\n");
}

TEST_F(AppLogTest, FallsBackToTheCopyNameWhenTheDaysNameIsTaken) {
    // Each obstacle makes the day's plain name unusable. A returned log is kept alive for the
    // whole round, so its file stays open.
    const std::function<std::unique_ptr<TAppLog>(AppLogTest&)> obstacles[] = {
        // A second running instance holds the file.
        [](AppLogTest& test) {
            auto holder = std::make_unique<TAppLog>();
            test.StartLog(*holder);
            holder->WriteLog("first instance", TLogLevel::Errors);
            return holder;
        },
        // A folder squats on the name.
        [](AppLogTest& test) {
            fs::create_directories(test.Today());
            return std::unique_ptr<TAppLog>();
        },
#ifndef _WIN32
        // A link squats on the name: the log never writes through it.
        [](AppLogTest& test) {
            fs::create_directories(test.FLogs);
            // MakeFile returns the path of an empty file, whose size is checked after the loop to
            // show nothing was written through the link.
            fs::create_symlink(test.FScratch.MakeFile("target.log", 0), test.Today());
            return std::unique_ptr<TAppLog>();
        },
        // A pipe squats on the name: opening it for writing would wait for a reader for ever.
        [](AppLogTest& test) {
            fs::create_directories(test.FLogs);
            EXPECT_EQ(::mkfifo(test.Today().c_str(), 0600), 0);
            return std::unique_ptr<TAppLog>();
        },
#endif
    };
    for (const auto& obstacle : obstacles) {
        fs::remove_all(FLogs);
        const auto holder = obstacle(*this);
        TAppLog log;
        StartLog(log);
        log.WriteLog("second instance", TLogLevel::Errors);
        // The first fallback name is "copy2" right after the date.
        EXPECT_EQ(log.LogFileName(), Today("copy2"));
        EXPECT_EQ(ReadLogText(Today("copy2")),
                  "10:00:00" + ThreadColumn() + "[Error]: second instance\r\n");
    }
#ifndef _WIN32
    EXPECT_EQ(fs::file_size(FScratch.Path() / "target.log"), 0u);
#endif
}

TEST_F(AppLogTest, KeepsTheTextBufferedWhileNoNameCanBeOpened) {
    fs::create_directories(Today());
    // Folders now block the plain name and copy2 to copy5. The test expects no copy6, so these
    // five names are all that are tried.
    for (int attempt = 2; attempt <= 5; ++attempt) {
        fs::create_directories(Today("copy" + std::to_string(attempt)));
    }
    TAppLog log;
    StartLog(log);
    EXPECT_NO_THROW(log.WriteLog("kept", TLogLevel::Errors));
    EXPECT_FALSE(fs::exists(Today("copy6")));

    // Once the plain name's empty folder is gone, the next commit writes the kept text under it.
    fs::remove(Today());
    log.Commit();
    EXPECT_EQ(ReadLogText(Today()), "10:00:00" + ThreadColumn() + "[Error]: kept\r\n");
}

TEST_F(AppLogTest, LevelDecidesWhichKindsAreWritten) {
    struct TLevelCase {
        TLogLevel Level;
        std::string_view Expected;
    };
    const TLevelCase cases[] = {
        {TLogLevel::None, ""},
        {TLogLevel::Errors, "E"},
        {TLogLevel::Warnings, "WE"},
        {TLogLevel::All, "IWE"},
    };
    for (const auto& c : cases) {
        fs::remove_all(FLogs);
        TAppLog log;
        StartLog(log, 7, c.Level);
        log.WriteLog("I", TLogLevel::All);
        log.WriteLog("W", TLogLevel::Warnings);
        log.WriteLog("E", TLogLevel::Errors);
        log.WriteLog("N", TLogLevel::None);
        log.Commit();
        std::string written;
        std::istringstream lines(fs::exists(Today()) ? ReadLogText(Today()) : "");
        for (std::string line; std::getline(lines, line);) {
            // getline leaves the CR at the end, so the letter written by the test is the
            // second-last character. At level None the file may not exist at all, hence the
            // existence check.
            written += line.substr(line.size() - 2, 1);
        }
        EXPECT_EQ(written, c.Expected) << static_cast<int>(c.Level);
    }
}

TEST_F(AppLogTest, ErrorsReachTheFileAtOnceAndInformationWaitsForADueCommit) {
    TAppLog log;
    // Initialize comes before SetClock here. The frozen clock then makes every later reading the
    // same millisecond.
    log.Initialize("Korvane", "kvx", FLogs, 7, TLogLevel::All);
    const auto frozen = MidnightOf(2026y / February / 11d) + 10h;
    log.SetClock([frozen] { return frozen; });
    log.WriteLog("due at once", TLogLevel::All);
    log.WriteLog("same millisecond", TLogLevel::All);
    // The first information line was due at once. The second, from the same millisecond, is not
    // due yet, so this tick leaves it in the buffer.
    log.CommitTimerTick();
    const auto column = ThreadColumn();
    EXPECT_EQ(ReadLogText(Today()), "10:00:00" + column + "[Info]: due at once\r\n");

    // An error goes out at once, and the pending information line goes first, keeping the order.
    log.WriteLog("error", TLogLevel::Errors);
    EXPECT_EQ(ReadLogText(Today()), "10:00:00" + column + "[Info]: due at once\r\n" + "10:00:00" +
                                        column + "[Info]: same millisecond\r\n" + "10:00:00" +
                                        column + "[Error]: error\r\n");
}

#ifndef _WIN32
// Windows does not let the open log file be removed.
TEST_F(AppLogTest, StartsTheFileAgainWhenItWasRemoved) {
    TAppLog log;
    StartLog(log);
    log.WriteLog("gone", TLogLevel::Errors);
    fs::remove(Today());
    // The file is started again under the same name. The removed line is not brought back.
    log.WriteLog("back", TLogLevel::Errors);
    EXPECT_EQ(ReadLogText(Today()), "10:00:00" + ThreadColumn() + "[Error]: back\r\n");
}
#endif

TEST_F(AppLogTest, WritesNothingBeforeInitialize) {
    TAppLog log;
    // Before Initialize, writes are dropped and Commit does nothing, without throwing.
    EXPECT_NO_THROW(log.WriteLog("dropped", TLogLevel::Errors));
    EXPECT_NO_THROW(log.Commit());
    EXPECT_TRUE(log.LogFileName().empty());
}

#ifndef _WIN32
// Making a link needs a privilege on Windows, and Wine cannot make one at all.
// Only regular files whose name holds a real date go: not links or folders under such a name,
// not names whose date is impossible, and not other files that share the prefix and length.
TEST_F(AppLogTest, CleanUpRemovesFilesWhoseNameDateIsPastThePeriod) {
    // Run on 11 February with a period of 7. The 4 February file is seven days old and goes, while
    // 5 February is kept. The real leap day 2024-02-29 goes, but 2025-02-29 is no date and stays,
    // as do names of another length or layout, the link and the folder.
    fs::create_directories(FLogs);
    const auto outside = FScratch.MakeFile("outside.log", 3);
    fs::create_symlink(outside, FLogs / "kvx2019-01-01.log");
    for (const auto* name :
         {"kvx2026-02-04.log", "kvx2026-02-05.log", "kvx2026-02-04copy2.log", "kvx2026-13-40.log",
          "kvxabcd-02-04.log", "other.txt", "kvx.log", "kvxshopping12.log", "kvx2026_02_04.log",
          "kvx2026-02-0x.log", "kvx+2026-2-04.log", "kvx 2026-2-04.log", "kvx2025-02-29.log",
          "kvx2024-02-29.log"}) {
        FScratch.MakeFile(fs::path("Logs") / name, 1);
    }
    fs::create_directories(FLogs / "kvx2020-01-01.log");

    TAppLog log;
    StartLog(log);
    log.WriteLog("sweep", TLogLevel::Errors);

    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(FLogs)) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{
                        "kvx2026-02-05.log", "kvx2026-02-04copy2.log", "other.txt", "kvx.log",
                        "kvx2020-01-01.log", "kvx2026-02-11.log", "kvx2019-01-01.log",
                        "kvx2026-13-40.log", "kvxabcd-02-04.log", "kvxshopping12.log",
                        "kvx2026_02_04.log", "kvx2026-02-0x.log", "kvx+2026-2-04.log",
                        "kvx 2026-2-04.log", "kvx2025-02-29.log"}));
    EXPECT_EQ(fs::file_size(outside), 3u);
    // The period given to Initialize is reported back.
    EXPECT_EQ(log.AutoCleanPeriod(), 7);
}
#endif

TEST_F(AppLogTest, CleanUpRemovesFilesCreatedBeforeThePeriod) {
    struct TAgeCase {
        days Ahead;
        bool Removed;
    };
    for (const auto& c : {TAgeCase{days{6}, false}, TAgeCase{days{8}, true}}) {
        fs::remove_all(FLogs);
        // The file is made now and its name holds a date far ahead, so only its creation time can
        // make it old. The clock is moved 6 or 8 days past that creation time.
        const auto future = FScratch.MakeFile(fs::path("Logs") / "kvx2099-01-01.log", 1);
        TAppLog log;
        log.SetClock(SteppingClock(platform::LocalNow() + c.Ahead));
        log.Initialize("Korvane", "kvx", FLogs, 7, TLogLevel::All);
        log.WriteLog("sweep", TLogLevel::Errors);
        EXPECT_EQ(fs::exists(future), !c.Removed) << c.Ahead.count();
    }
}

TEST_F(AppLogTest, ThreadsWritingAtOnceLeaveWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kLines = 250;
    TAppLog log;
    log.Initialize("Korvane", "kvx", FLogs, 7, TLogLevel::All);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) {
                // Every fiftieth line of each writer is a warning, so both kinds mix in the file.
                log.WriteLog("writer " + std::to_string(t) + " line " + std::to_string(i),
                             i % 50 == 0 ? TLogLevel::Warnings : TLogLevel::All);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    log.Commit();

    const std::regex layout(
        R"((\d\d):(\d\d):(\d\d)   #(\d+) *    \[(Info|Warning)\]: writer (\d+) line (\d+)\r)");
    std::istringstream lines(ReadLogText(log.LogFileName()));
    std::set<std::pair<int, int>> seen;
    std::vector<std::set<std::string>> ids(kThreads);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, layout)) << line;
        // "[" stands at the same index whatever the id, because the id column is padded.
        EXPECT_EQ(line.find('['), 26u) << line;
        const int writer = std::stoi(match[6]);
        seen.emplace(writer, std::stoi(match[7]));
        ids[writer].insert(match[4]);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::string> distinct;
    for (const auto& idsOfWriter : ids) {
        // All of one writer's lines carry a single id, and the eight writers carry eight different
        // ids.
        ASSERT_EQ(idsOfWriter.size(), 1u);
        distinct.insert(*idsOfWriter.begin());
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads));
}

#ifndef _WIN32
TEST_F(AppLogTest, FolderThatCannotBeMadeFallsBackToTheUsersLogFolder) {
    const auto state = FScratch.MakeFolder("state");
    const char* old = std::getenv("XDG_STATE_HOME");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const auto blocker = FScratch.MakeFile("blocker", 1);
    const auto vanishing = FScratch.MakeFolder("vanishing");
    {
        // At Initialize: the default folder of the application name.
        TAppLog log;
        log.SetClock(SteppingClock());
        // "blocker" is a file, so no Logs folder can be made beneath it.
        log.Initialize("Korvane", "kvx", blocker / "Logs", 7, TLogLevel::All);
        log.WriteLog("moved", TLogLevel::Errors);
        EXPECT_EQ(log.LogFileName(), state / "Korvane" / "Logs" / "kvx2026-02-11.log");

        // At a commit: the folder named after the program file.
        log.Initialize("Korvane", "kvx", vanishing / "Logs", 7, TLogLevel::All);
        // The folder was usable at Initialize and is replaced by a file before the next write, so
        // the failure only appears when the line is committed.
        fs::remove_all(vanishing);
        FScratch.MakeFile("vanishing", 1);
        log.WriteLog("moved again", TLogLevel::Errors);
        EXPECT_EQ(log.LogFileName(), state / "test_common" / "Logs" / "kvx2026-02-11.log");
    }
    old != nullptr ? ::setenv("XDG_STATE_HOME", saved.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    // Both fallback files are still there after the log has closed.
    EXPECT_TRUE(fs::exists(state / "Korvane" / "Logs" / "kvx2026-02-11.log"));
    EXPECT_TRUE(fs::exists(state / "test_common" / "Logs" / "kvx2026-02-11.log"));
}
#endif

} // namespace
} // namespace korvane

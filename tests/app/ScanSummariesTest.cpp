/*
 * Covers TScanSummaries, which remembers the outcome of a folder scan under the folder's canonical
 * key. It writes summaries to, and reads them from, the "[Scans]" section of an INI document as
 * numbered Path/Bytes/Files/Folders/Finished/Measure/Limit keys. Through TAppSettings the section
 * shares the settings file with other sections and survives a reload. Reading drops incomplete or
 * malformed entries. At most kMaxSummaries entries are kept, and the oldest goes first even after
 * a round trip through the file.
 */
#include "app/ScanSummaries.h"

#include "app/AppSettings.h"
#include "app/IniDocument.h"
#include "base/TextEncoding.h"
#include "common/LanguageController.h"
#include "platform/PathForms.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Fields in the order the file writes them: bytes, files, folders, finish time, size measure,
// limit. 1 610 612 736 bytes is 1.5 × 1024³, which the summary line shows as "1.5 GB".
const TScanSummary kPhotos{
    1'610'612'736, 1234, 56, "2026-12-14 10:57", platform::TSizeMeasure::Allocated, 1'048'576};
// Measures by length, where kPhotos measures by allocated size; the file writes these as "length"
// and "disk".
const TScanSummary kRoot{
    96'000'000'000, 800'000, 90'000, "2026-12-13 08:05", platform::TSizeMeasure::Length, 0};

// Absolute folders of the system the test runs on, one with a trailing delimiter, and one inside.
#ifdef _WIN32
const fs::path kPhotosFolder = L"C:\\data\\photos\\";
const fs::path kPhotosWithout = L"C:\\data\\photos";
const fs::path kDataFolder = L"C:\\data";
const fs::path kTopFolder = L"C:\\";
#else
const fs::path kPhotosFolder = "/data/photos/";
const fs::path kPhotosWithout = "/data/photos";
const fs::path kDataFolder = "/data";
const fs::path kTopFolder = "/";
#endif

// The folder's canonical key as UTF-8, the form in which Path keys appear in the file.
std::string KeyText(const fs::path& folder) {
    return PathToUtf8(fs::path(platform::path_forms::NativeFolderKey(folder)));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Summaries go into the settings file beside what else it holds, keyed by the folder's canonical
// key, and come back whole in the next run.
TEST(ScanSummariesTest, ASummaryOutlivesTheProgramInTheSettingsFile) {
    testing::ScratchFolder folder;
    const auto fileName = folder.Path() / "KorvaneApp.appsettings";
    // A section already in the file, so the test can show that saving summaries leaves it in
    // place.
    std::ofstream(fileName, std::ios::binary) << "[Other]\r\nKey=1\r\n";
    {
        TAppSettings settings;
        settings.LoadFromFile(fileName);
        EXPECT_EQ(settings.ScanSummaries().Count(), 0U);
        settings.ScanSummaries().Remember(kPhotosFolder, kPhotos);
        settings.ScanSummaries().Remember(kTopFolder, kRoot);
        settings.SaveToFile(fileName);
    }
    const auto bytes = ReadBytes(fileName);
    EXPECT_NE(bytes.find("[Other]\r\nKey=1\r\n"), std::string::npos);
    // Entries are numbered from 1 in the order they were remembered, and every line ends in CR LF.
    EXPECT_NE(bytes.find("[Scans]\r\nPath1=" + KeyText(kPhotosFolder) +
                         "\r\nBytes1=1610612736\r\nFiles1=1234\r\nFolders1=56\r\n"
                         "Finished1=2026-12-14 10:57\r\nMeasure1=disk\r\nLimit1=1048576\r\n"
                         "Path2=" +
                         KeyText(kTopFolder) +
                         "\r\nBytes2=96000000000\r\nFiles2=800000\r\nFolders2=90000\r\n"
                         "Finished2=2026-12-13 08:05\r\nMeasure2=length\r\nLimit2=0\r\n"),
              std::string::npos)
        << bytes;
#ifndef _WIN32
    // The key drops the trailing delimiter, so the photos folder is written as "/data/photos".
    EXPECT_EQ(KeyText(kPhotosFolder), "/data/photos");
#endif

    TAppSettings next;
    next.LoadFromFile(fileName);
    EXPECT_EQ(next.ScanSummaries().Find(kPhotosWithout), kPhotos);
    // Finding works with or without a trailing delimiter, since both forms map to the same key.
    EXPECT_EQ(next.ScanSummaries().Find(kPhotosFolder), kPhotos);
    EXPECT_EQ(next.ScanSummaries().Find(kTopFolder), kRoot);
    // The parent of a remembered folder has no summary of its own.
    EXPECT_FALSE(next.ScanSummaries().Find(kDataFolder).has_value());

    // Resetting the settings empties the summaries as well.
    next.ResetToDefaults();
    EXPECT_EQ(next.ScanSummaries().Count(), 0U);
}

// An entry the file holds only in part, or with a figure that is not one, is passed over; the
// entries around it are read.
TEST(ScanSummariesTest, EntriesThatAreIncompleteOrMalformedArePassedOver) {
    const std::string good = "Path1=/first\nBytes1=1\nFiles1=1\nFolders1=1\nFinished1=2026-01-01 "
                             "00:00\nMeasure1=disk\nLimit1=0\n";
    const std::string third = "Path3=/third\nBytes3=3\nFiles3=3\nFolders3=3\nFinished3=2026-01-03 "
                              "00:00\nMeasure3=length\nLimit3=0\n";
    const std::string second =
        "Path2=/second\nBytes2=2\nFiles2=2\nFolders2=2\nFinished2=2026-01-02 "
        "00:00\nMeasure2=length\nLimit2=0\n";
    const struct {
        const char* Fault;
        std::string From;
        std::string To;
    } cases[] = {
        {"no size", "Bytes2=2\n", ""},
        {"a negative count", "Files2=2\n", "Files2=-2\n"},
        {"a count with more after it", "Folders2=2\n", "Folders2=2x\n"},
        {"an empty limit", "Limit2=0\n", "Limit2=\n"},
        {"an unknown measure", "Measure2=length\n", "Measure2=bytes\n"},
        {"no end time", "Finished2=2026-01-02 00:00\n", ""},
        {"an empty path", "Path2=/second\n", "Path2=\n"},
    };
    for (const auto& test : cases) {
        auto broken = second;
        // Each case deletes or corrupts one line of the second entry only, so the first and third
        // show that the reader moves past the broken entry.
        broken.replace(broken.find(test.From), test.From.size(), test.To);
        TScanSummaries summaries;
        // Lines here end in LF alone, which the parser accepts just as it does CR LF.
        summaries.ReadFrom(TIniDocument::Parse("[Scans]\n" + good + broken + third));
        EXPECT_EQ(summaries.Count(), 2U) << test.Fault;
        EXPECT_TRUE(summaries.Find("/first").has_value()) << test.Fault;
        EXPECT_TRUE(summaries.Find("/third").has_value()) << test.Fault;
        EXPECT_FALSE(summaries.Find("/second").has_value()) << test.Fault;
    }
    TScanSummaries whole;
    whole.ReadFrom(TIniDocument::Parse("[Scans]\n" + good + second + third));
    EXPECT_EQ(whole.Count(), 3U);
}

// At most the 64 most recent summaries are kept; a summary remembered again counts as new; one
// forgotten does not come back from the file; a path a line cannot hold is not written.
TEST(ScanSummariesTest, TheMostRecentAreKeptAndForgottenOnesStayForgotten) {
    TScanSummaries summaries;
    // 70 folders go in, but /f0 is remembered again after /f10, which makes it newer than /f1 to
    // /f10. Keeping 64 of the 70 drops the six oldest, /f1 to /f6, so /f7 becomes the oldest left.
    for (int i = 0; i < 70; ++i) {
        summaries.Remember("/f" + std::to_string(i), kRoot);
        if (i == 10) {
            summaries.Remember("/f0", kPhotos);
        }
    }
    EXPECT_EQ(summaries.Count(), TScanSummaries::kMaxSummaries);
    EXPECT_EQ(summaries.Find("/f0"), kPhotos);
    EXPECT_FALSE(summaries.Find("/f1").has_value());
    EXPECT_FALSE(summaries.Find("/f6").has_value());
    EXPECT_TRUE(summaries.Find("/f7").has_value());

    // A trailing delimiter does not stop Forget from matching "/f7".
    summaries.Forget("/f7/");
    // Brings the count back to 64, but this path holds a line break, so WriteTo leaves it out and
    // only 63 entries are read back.
    summaries.Remember("/odd\nname", kRoot);
    TIniDocument document = TIniDocument::Parse("[Scans]\nPath1=/stale\n");
    // The section's stale entry is gone after writing, so WriteTo replaces the whole section and
    // does not merge into it.
    summaries.WriteTo(document);
    TScanSummaries read;
    read.ReadFrom(document);
    EXPECT_EQ(read.Count(), TScanSummaries::kMaxSummaries - 1);
    EXPECT_FALSE(read.Find("/f7").has_value());
    EXPECT_FALSE(read.Find("/stale").has_value());
    EXPECT_EQ(read.Find("/f0"), kPhotos);
    // The order of age survives the file: the oldest still goes first.
    read.Remember("/new", kRoot);
    EXPECT_TRUE(read.Find("/f8").has_value());
    read.Remember("/newer", kRoot);
    EXPECT_FALSE(read.Find("/f8").has_value());
    EXPECT_TRUE(read.Find("/f9").has_value());
}

TEST(ScanSummariesTest, TheLineSaysItIsFromAnEarlierRun) {
    // The languages path is emptied before the line is built, and the expected text is the English
    // one. The size uses "." as decimal separator, and counts are grouped in threes with spaces.
    LanguageController().SetLanguagesPath({});
    EXPECT_EQ(TScanSummaries::Line(kPhotos),
              "Scanned in an earlier run: 2026-12-14 10:57, 1.5 GB, 1 234 files, 56 folders");
}

} // namespace
} // namespace korvane

// Saved scans name POSIX folders; the fixtures and the round trip are written for them.
#ifndef _WIN32

#include "scan/SavedScan.h"

#include "scan/LevelReport.h"
#include "scan/ResultsModel.h"
#include "scan/ScanExport.h"
#include "scan/ScanTestSupport.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ExpectedTable;
using korvane::testing::ScratchFolder;
using korvane::testing::TTableMap;

// Feeds a fixed text to the saved-scan reader in pieces of at most seven bytes, whatever capacity
// is offered, so every test that reads through it also makes tokens straddle the reader's refills;
// once the text is used up each further Read returns 0.
class TTextInput final : public ISavedScanInput {
public:
    explicit TTextInput(std::string text) : FText(std::move(text)) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        // Small pieces, so that tokens straddle the reader's refills.
        const auto count = std::min({capacity, FText.size() - FPosition, std::size_t{7}});
        // count never exceeds the bytes left after FPosition, so the copy stays inside FText and
        // FPosition ends at most at its size.
        std::copy_n(FText.data() + FPosition, count, buffer);
        FPosition += count;
        return count;
    }

private:
    std::string FText;
    std::size_t FPosition = 0;
};

// Fixtures are found under KORVANE_SOURCE_DIR when it is set and otherwise relative to the working
// folder; for "ncdu-style.json" the path is <source>/tests/data/savedscans/ncdu-style.json.
fs::path Fixture(const char* name) {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return fs::path(source != nullptr ? source : ".") / "tests/data/savedscans" / name;
}

// Collects each folder key ForEach gives with its byte total; a key given twice would keep only
// its last total here, which is why KeysOf below keeps the sequence as given.
TTableMap ToMap(const TSavedScan& scan) {
    TTableMap map;
    scan.ForEach([&](const TNativeString& key, std::int64_t bytes) { map[key] = bytes; });
    return map;
}

// The export of the tree under root, whole.
void ExportText(const fs::path& root, std::string& text) {
    // The stop flag stays false, so only the walk itself ends the export; every piece is appended
    // to text in the order the sink receives it.
    const std::atomic<bool> stop{false};
    const auto result = ExportScan(fs::canonical(root), stop, [&](std::string_view piece) {
        text += piece;
        return true;
    });
    // A fatal assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_EQ(result.Status, TExportResult::TStatus::Finished);
}

// Reads text with a limit of 0 and returns the message of the TSavedScanError it throws, or "read"
// when it reads without one; no expected message starts with "read", so a case that is wrongly
// accepted fails its check. Exceptions of other types pass through to the test.
std::string ErrorOf(const std::string& text) {
    TTextInput input(text);
    try {
        TSavedScan::Read(input, 0);
    } catch (const TSavedScanError& error) {
        return error.Message();
    }
    return "read";
}

// Hand-made after the published format: the same tree as ncdu and as gdu write it (gdu leaves the
// sizes of folders out and writes no link count). A hard link in photos and beside it, a name that
// is not valid UTF-8 (Latin-1 "café"), a control character in a name, a folder that could not be
// read, a mount that was not entered and a symbolic link.
TEST(SavedScanTest, ExportsOfNcduAndGduGiveTheTotalsOfAScan) {
    // The folder name holds the single byte 0xE9, not its UTF-8 form, so the lookups below only
    // match if the reader keeps names byte for byte.
    const std::string cafe = "/srv/share/caf\xe9";
    struct TCase {
        const char* File;
        std::int64_t Limit;
        std::map<std::string, std::int64_t> Below;
    };
    // Both formats must give one table at limit 0. With a limit of 65536 the table loses café at
    // 200 bytes, and the root and photos both expect 3000000 in place of 3002200 and 3001000.
    const TCase cases[] = {
        {"ncdu-style.json", 0, {{"", 3002200}, {"photos", 3001000}, {"caf\xe9", 200}}},
        {"gdu-style.json", 0, {{"", 3002200}, {"photos", 3001000}, {"caf\xe9", 200}}},
        {"ncdu-style.json", 65536, {{"", 3000000}, {"photos", 3000000}}},
    };
    for (const auto& c : cases) {
        // The trace names the fixture and limit, so a failure inside the loop tells which of the
        // three cases it came from.
        SCOPED_TRACE(std::string(c.File) + " above " + std::to_string(c.Limit));
        const auto scan = TSavedScan::Load(Fixture(c.File), c.Limit);
        EXPECT_EQ(scan->RootPath(), "/srv/share");
        EXPECT_EQ(ToMap(*scan), ExpectedTable("/srv/share", c.Below));
        // Neither private nor backup has a total: private is still listed among the root's
        // subfolders below, while backup has no listing at all.
        EXPECT_EQ(scan->FolderSize("/srv/share/private"), std::nullopt);
        EXPECT_EQ(scan->FolderSize("/srv/share/backup"), std::nullopt);
        EXPECT_FALSE(scan->CanDelete());

        // The trailing slash must name the same folder as the root key /srv/share.
        const auto listing = scan->ListFolder("/srv/share/");
        ASSERT_TRUE(listing);
        // A set, because only which subfolders appear is checked, not the order the listing gives
        // them in.
        const std::set<std::string> subfolders(listing->Subfolders.begin(),
                                               listing->Subfolders.end());
        EXPECT_EQ(subfolders, (std::set<std::string>{"photos", "caf\xe9", "private"}));
        ASSERT_EQ(listing->Files.size(), 1U);
        EXPECT_EQ(listing->Files[0].Name, "b-link.jpg");
        EXPECT_EQ(listing->Files[0].Size, 1000);
        const auto inCafe = scan->ListFolder(cafe);
        ASSERT_TRUE(inCafe);
        ASSERT_EQ(inCafe->Files.size(), 1U);
        // The tab inside the name must come back as the tab itself, one byte of the name.
        EXPECT_EQ(inCafe->Files[0].Name, "menu\t.txt");
        EXPECT_FALSE(scan->ListFolder("/srv/share/backup"));
    }
}

TEST(SavedScanTest, AGzipCompressedExportReadsAsThePlainOne) {
    ScratchFolder scratch;
    std::ifstream plain(Fixture("ncdu-style.json"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(plain)),
                           std::istreambuf_iterator<char>());
    // The plain fixture is written through zlib into a scratch file, so one content is compared in
    // two encodings.
    const auto packed = scratch.Path() / "share.json.gz";
    gzFile file = gzopen(packed.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
    ASSERT_EQ(gzclose(file), Z_OK);

    // Loading the compressed and the plain file must give the same folder table.
    EXPECT_EQ(ToMap(*TSavedScan::Load(packed, 0)),
              ToMap(*TSavedScan::Load(Fixture("ncdu-style.json"), 0)));

    // Cut short inside the compressed stream.
    const auto cut = scratch.Path() / "cut.json.gz";
    fs::copy_file(packed, cut);
    // A gzip stream ends in an 8-byte trailer, so dropping 12 bytes also cuts into the compressed
    // data; the load must then fail with a message that mentions "cut short" rather than give a
    // partial scan.
    fs::resize_file(cut, fs::file_size(packed) - 12);
    try {
        TSavedScan::Load(cut, 0);
        ADD_FAILURE() << "a cut compressed file was read";
    } catch (const TSavedScanError& error) {
        EXPECT_NE(error.Message().find("cut short"), std::string::npos) << error.Message();
    }
}

TEST(SavedScanTest, BadInputIsRefusedAtItsByteOffset) {
    const std::string head = "[1,2,{},[{\"name\":\"/r\"}";
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Message;
    };
    // Offsets count from 0 in the text as read. head is 22 bytes, so in "size out of range" byte
    // 43 is the first digit after ,{"name":"a","asize":, in "no name" byte 23 is the { of the
    // entry, in "truncated" byte 39 is the length of the whole text, and in "text after the end"
    // byte 25 is the x, past the space.
    const TCase cases[] = {
        {"empty", "", "byte 0: the text ends before the saved scan does"},
        {"truncated", head + ",{\"name\":\"a\",\"asi", "byte 39: the text ends before"},
        {"not JSON", "<html>", "byte 0: a saved scan starts with ["},
        {"wrong version", "[2,0,{},[{\"name\":\"/r\"}]]",
         "byte 1: the file is of format version 2"},
        {"version out of range", "[1,10001,{},[]]", "byte 3: the minor version is larger than"},
        {"size out of range", head + ",{\"name\":\"a\",\"asize\":9223372036854775808}]]",
         "byte 43: asize is larger than 9223372036854775807"},
        {"negative size", head + ",{\"name\":\"a\",\"dsize\":-1}]]", "byte 43: dsize is below 0"},
        {"fraction", head + ",{\"name\":\"a\",\"asize\":1.5}]]", "byte 43: asize is not a whole"},
        {"sizes adding up beyond range",
         head + ",{\"name\":\"a\",\"asize\":9223372036854775807},{\"name\":\"b\",\"asize\":1}]]",
         "byte 86: the sizes add up to more than 8 EiB"},
        {"no name", head + ",{\"asize\":1}]]", "byte 23: an entry without a name"},
        {"name with a slash", head + ",{\"name\":\"../x\"}]]", "byte 31: the name \"../x\""},
        {"lone surrogate", head + ",{\"name\":\"\\ud800x\"}]]",
         "byte 39: a \\u escape holds half a character"},
        {"raw control character", head + ",{\"name\":\"a\nb\"}]]", "byte 33: not JSON: a control"},
        {"text after the end", head + "]] x", "byte 25: text follows the end"},
        {"folder without its entry", "[1,2,{},[[{\"name\":\"/r\"}]]]",
         "byte 9: expected the { that describes an entry"},
    };
    for (const auto& c : cases) {
        // Only the start of each message is pinned, so wording after the offset and the first
        // words of the reason may change without breaking these cases.
        const auto message = ErrorOf(c.Text);
        EXPECT_TRUE(message.starts_with(c.Message)) << c.Name << ": " << message;
    }
}

TEST(SavedScanTest, HugeNamesAndDeepNestingAreRefusedWithoutHoldingThem) {
    const std::string head = "[1,2,{},[{\"name\":\"/r\"}";
    std::string deepTree = "[1,2,{},";
    std::string deepValue = "[1,2,{\"x\":";
    // Each level opens a folder, or an array inside the metadata, that is never closed, so the
    // checks below require the depth refusal rather than a report that the text ends early.
    for (int level = 0; level < 100000; ++level) {
        deepTree += "[{\"name\":\"d\"},";
        deepValue += "[";
    }
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Message;
    };
    const TCase cases[] = {
        {"10 MB name", head + ",{\"name\":\"" + std::string(10'000'000, 'n') + "\"}]]",
         "byte 31: a name longer than 65535 bytes"},
        {"folders 100,000 deep", deepTree, "folders nested more than 65536 levels deep"},
        {"metadata 100,000 deep", deepValue, "values nested more than 65536 levels deep"},
    };
    for (const auto& c : cases) {
        const auto message = ErrorOf(c.Text);
        // find rather than starts_with, because the offset of a depth refusal is not fixed here;
        // the 10 MB name is refused at byte 31, the quote that opens it.
        EXPECT_NE(message.find(c.Message), std::string::npos) << c.Name << ": " << message;
    }
}

// Entries of one name, repeated endlessly after the head: text of any length without holding it.
class TRepeatedInput final : public ISavedScanInput {
public:
    TRepeatedInput(std::string head, std::string entry, std::uint64_t count)
        : FHead(std::move(head)), FEntry(std::move(entry)), FCount(count) {}
    // Serves FHead once, then FEntry FCount times, then "]]", copying across piece boundaries
    // until capacity is filled; once all three are spent the selected piece is the emptied tail,
    // so count is 0 and this and every later call return what was copied, then 0.
    std::size_t Read(char* buffer, std::size_t capacity) override {
        std::size_t done = 0;
        while (done < capacity) {
            const auto& piece = FHead.empty() ? (FCount > 0 ? FEntry : FTail) : FHead;
            const auto count = std::min(capacity - done, piece.size() - FPosition);
            if (count == 0) {
                break;
            }
            std::copy_n(piece.data() + FPosition, count, buffer + done);
            done += count;
            FPosition += count;
            // FPosition restarts at 0 for each piece; clearing FHead, counting FCount down and
            // emptying FTail are what move the selection at the top of the loop on.
            if (FPosition == piece.size()) {
                FPosition = 0;
                if (!FHead.empty()) {
                    FHead.clear();
                } else if (FCount > 0) {
                    --FCount;
                } else {
                    FTail.clear();
                }
            }
        }
        return done;
    }

private:
    std::string FHead;
    std::string FEntry;
    std::string FTail = "]]";
    std::uint64_t FCount;
    std::size_t FPosition = 0;
};

TEST(SavedScanTest, WhatTheReaderKeepsIsBoundedAndRefusedAtTheEntryPastTheBound) {
    // Kept from the head: the folders "/" and "r", one entry (r in /) and two bytes of names.
    const std::string head = "[1,2,{},[{\"name\":\"/r\"}";
    struct TCase {
        const char* Name;
        TSavedScanBounds Bounds;
        std::string Text;
        std::string Message;
    };
    // Each refusal points just past the entry that crosses the bound. With 3 entries allowed, the
    // head's one plus a and b fill it and the } closing c is byte 60, so byte 61 is reported; with
    // 6 name bytes, the head's 2 plus "abc" make 5, "de" makes 7, and its } at byte 51 puts the
    // report at 52.
    const TCase cases[] = {
        {"files past the entries",
         {3, kSavedScanMaxNameBytes},
         head + ",{\"name\":\"a\"},{\"name\":\"b\"},{\"name\":\"c\"}]]",
         "byte 61: more than 3 entries, more than a saved scan may hold"},
        {"folders past the entries",
         {2, kSavedScanMaxNameBytes},
         head + ",[{\"name\":\"a\"}],[{\"name\":\"b\"}]]]",
         "byte 51: more than 2 entries"},
        {"names past their bytes",
         {kSavedScanMaxEntries, 6},
         head + ",{\"name\":\"abc\"},[{\"name\":\"de\"}]]]",
         "byte 52: the names add up to more than 6 bytes"},
        {"links and excluded entries are not kept",
         {2, 3},
         head +
             ",{\"name\":\"link\",\"notreg\":true},{\"name\":\"mnt\",\"excluded\":\"otherfs\"}," +
             "{\"name\":\"a\"}]]",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTextInput input(c.Text);
        try {
            // Unlike the other tests, this call gives the size measure and the bounds explicitly.
            TSavedScan::Read(input, 0, platform::TSizeMeasure::Length, c.Bounds);
            // Only the last case may read; the check in the catch makes sure a case expecting a
            // refusal never carries an empty message, which every message would start with.
            EXPECT_EQ(c.Message, "");
        } catch (const TSavedScanError& error) {
            EXPECT_TRUE(error.Message().starts_with(c.Message)) << error.Message();
            EXPECT_NE(c.Message, "");
        }
    }
}

// Names of nearly the longest length, which a small compressed file unpacks to by the thousand:
// refused once they pass the documented total, not held until the memory runs out.
TEST(SavedScanTest, LongNamesArePassedOverOnceTheirTotalPassesTheBound) {
    const std::string name(65000, 'n');
    const std::string head = "[1,2,{},[{\"name\":\"/r\"}";
    const std::string entry = ",{\"name\":\"" + name + "\"}";
    // 268435456 / 65000 is 4129, so past is 4130: the head's 2 bytes plus 4129 names stay under
    // the bound, the 4130th name passes it, and the 16 entries beyond keep the refusal from
    // coinciding with the end of the text.
    const std::uint64_t past = kSavedScanMaxNameBytes / name.size() + 1;
    TRepeatedInput input(head, entry, past + 16);
    try {
        TSavedScan::Read(input, 0);
        ADD_FAILURE() << "names past the bound were read";
    } catch (const TSavedScanError& error) {
        // The offset lies just past the 4130th entry: 22 head bytes plus 4130 entries of 65012
        // bytes, the name and the 12 bytes of JSON around it.
        EXPECT_EQ(error.Offset(), head.size() + past * entry.size());
        EXPECT_NE(error.Reason().find("names add up to more than 268435456 bytes"),
                  std::string::npos)
            << error.Reason();
    }
}

// Folder keys in the order ForEach gives them, repeats kept.
std::vector<std::pair<TNativeString, std::int64_t>> KeysOf(const TSavedScan& scan) {
    std::vector<std::pair<TNativeString, std::int64_t>> keys;
    scan.ForEach(
        [&](const TNativeString& key, std::int64_t bytes) { keys.emplace_back(key, bytes); });
    return keys;
}

// A file system never holds two entries of one name in a folder, but a writer that replaces the
// bytes of invalid text makes two names one. Such folders are one folder, as their path is one.
TEST(SavedScanTest, FoldersOfOneNameInOneFolderAreOneFolder) {
    // Two folders named d sit in /r. The merged /r/d holds a 5, x 1 under e, b 7, y 2 under e and
    // w 100 under g, 115 in all; /r adds the 40 of z under f for 155.
    const std::string text = "[1,2,{},[{\"name\":\"/r\"},"
                             "[{\"name\":\"d\"},{\"name\":\"a\",\"asize\":5},"
                             "[{\"name\":\"e\"},{\"name\":\"x\",\"asize\":1}]],"
                             "[{\"name\":\"f\"},{\"name\":\"z\",\"asize\":40}],"
                             "[{\"name\":\"d\"},{\"name\":\"b\",\"asize\":7},"
                             "[{\"name\":\"e\"},{\"name\":\"y\",\"asize\":2}],"
                             "[{\"name\":\"g\"},{\"name\":\"w\",\"asize\":100}]]]]";
    TTextInput input(text);
    const auto scan = TSavedScan::Read(input, 0);
    // Keys come in the order folders are first met: the second d folds into the first /r/d and its
    // e into /r/d/e, while g, first met after f, follows /r/f.
    const std::vector<std::pair<TNativeString, std::int64_t>> expected{
        {"/", 155}, {"/r", 155}, {"/r/d", 115}, {"/r/d/e", 3}, {"/r/f", 40}, {"/r/d/g", 100}};
    EXPECT_EQ(KeysOf(*scan), expected);
    EXPECT_EQ(scan->FolderSize("/r/d"), 115);
    // Six folder entries stand below r in the text, d, e, f, d, e and g; merged they are four. The
    // six files are a, x, z, b, y and w.
    EXPECT_EQ(scan->FolderCount(), 4);
    EXPECT_EQ(scan->FileCount(), 6);

    const auto top = scan->ListFolder("/r");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Subfolders, (std::vector<TNativeString>{"d", "f"}));
    const auto merged = scan->ListFolder("/r/d");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->Subfolders, (std::vector<TNativeString>{"e", "g"}));
    std::vector<std::pair<TNativeString, std::int64_t>> files;
    for (const auto& file : merged->Files) {
        files.emplace_back(file.Name, file.Size);
    }
    // The merged folder lists the files of both d entries in the order they were read.
    EXPECT_EQ(files, (std::vector<std::pair<TNativeString, std::int64_t>>{{"a", 5}, {"b", 7}}));
}

// The name of the scanned folder becomes the folders above it: no folder may be named "/", "."
// or "..".
TEST(SavedScanTest, TheScannedFolderIsNamedWithoutEmptyOrDotComponents) {
    struct TCase {
        std::string Root;
        std::string Outcome; // the key of the scanned folder, or the refusal
    };
    // Empty and "." components are dropped, so "//srv//share/./" becomes /srv/share and "//"
    // becomes /. A refusal points just past the root entry: "//x//y/../z" starts at byte 18 and
    // its } is byte 30, so byte 31 is reported; "." gives byte 21 the same way.
    const TCase cases[] = {
        {"//srv//share/./", "/srv/share"},
        {"/srv/./share", "/srv/share"},
        {"//", "/"},
        {"//x//y/../z", "byte 31: the scanned folder's name holds a \"..\" component"},
        {"/srv/share/..", "byte 33: the scanned folder's name holds a \"..\" component"},
        {".", "byte 21: the scanned folder's name names no folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Root);
        // Each root gets one file of 9 bytes, so an accepted root must show a table of a single
        // key holding 9.
        TTextInput input("[1,2,{},[{\"name\":\"" + c.Root + "\"},{\"name\":\"f\",\"asize\":9}]]");
        try {
            const auto scan = TSavedScan::Read(input, 0);
            EXPECT_EQ(scan->RootPath(), c.Outcome);
            EXPECT_EQ(ToMap(*scan), ExpectedTable(c.Outcome, {{"", 9}}));
        } catch (const TSavedScanError& error) {
            // For a refusal, Outcome holds the whole message and is compared exactly, not by its
            // start.
            EXPECT_EQ(error.Message(), c.Outcome);
        }
    }
}

// A chain far deeper than any path can name, exported by the walk, reads back whole.
TEST(SavedScanTest, AChainTwentyThousandFoldersDeepReadsBack) {
    constexpr int kDepth = 20000;
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("root");
    const korvane::testing::TMemoryFolder memory(root);
    // The callback writes the 5-byte file "bottom" only when level reaches kDepth, so the whole
    // tree holds one file at its bottom.
    const korvane::testing::TDeepChain chain(root, "d", kDepth, [](int fd, int level) {
        if (level == kDepth) {
            korvane::testing::WriteFileAt(fd, "bottom", 5);
        }
    });
    std::string text;
    ASSERT_NO_FATAL_FAILURE(ExportText(root, text));
    TTextInput input(text);
    const auto saved = TSavedScan::Read(input, 0);
    EXPECT_EQ(saved->FolderCount(), kDepth);
    EXPECT_EQ(saved->FileCount(), 1);
    // The root's total of 5 comes from that single file, added up through every level of the
    // chain.
    EXPECT_EQ(saved->FolderSize(saved->RootPath()), 5);
}

// A scratch tree with a hard link, a name that is not valid UTF-8, a control character in a
// name, a link and a mount inside: exported, read back and shown, it gives what the scan gives.
TEST(SavedScanTest, AnExportReadBackGivesTheTotalsOfTheScan) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("tree");
    scratch.MakeFile("tree/big/one", 300000);
    scratch.MakeFile("tree/big/deeper/two", 70000);
    scratch.MakeFile("tree/odd/caf\xe9", 5000);
    scratch.MakeFile("tree/odd/line\nbreak \"quoted\"", 2000);
    fs::create_hard_link(root / "big/one", root / "odd/again");
    fs::create_symlink("big/one", root / "link");
    const auto mounted = scratch.MakeFolder("tree/mounted");
    const korvane::testing::TMemoryFolder memory(mounted);
    scratch.MakeFile("tree/mounted/inside", 90000);

    // The export is made again for each limit and the limit applies only when reading, so the
    // table read at 65536 must equal a live scan with the same limit.
    for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{65536}}) {
        SCOPED_TRACE(limit);
        std::string text;
        ASSERT_NO_FATAL_FAILURE(ExportText(root, text));
        TTextInput input(text);
        const auto saved = TSavedScan::Read(input, limit);
        EXPECT_EQ(ToMap(*saved), korvane::testing::ScanToMap(root, limit));

        // A live scan of the same tree feeds a second results model whose folder lookups go to the
        // scanner's folder list; the two models must report each level alike.
        TScanner scanner;
        scanner.Scan(root, limit);
        scanner.Wait();
        TResultsModel live;
        live.SetScan({saved->RootPath(),
                      std::make_shared<TLiveScanSource>(
                          [&](auto key) { return scanner.FolderList().Find(key); }),
                      limit,
                      {},
                      {},
                      0,
                      0});
        TResultsModel imported;
        imported.SetScan({saved->RootPath(), saved, limit, {}, {}, 0, 0});
        for (const char* folder : {"", "/odd", "/big"}) {
            // Both models open the root, then odd and big, each named by the saved root plus a
            // suffix.
            live.OpenPath(saved->RootPath() + folder);
            imported.OpenPath(saved->RootPath() + folder);
            EXPECT_EQ(LevelReport(imported), LevelReport(live)) << folder;
        }
    }
}

TEST(SavedScanTest, NothingOfASavedScanIsCollected) {
    const auto scan = TSavedScan::Load(Fixture("ncdu-style.json"), 0);
    TResultsModel model;
    model.SetScan({scan->RootPath(), scan, 0, {}, {}, 0, 0});
    ASSERT_FALSE(model.CurrentLevel().empty());
    EXPECT_FALSE(model.CanDelete());
    // Collecting the first item of the current level must still leave the bin empty when the scan
    // comes from a saved file.
    model.Collect(model.CurrentLevel().front(), true);
    EXPECT_TRUE(model.Bin().empty());
}

} // namespace
} // namespace korvane

#endif

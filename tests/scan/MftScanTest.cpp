// NTFS images are made and filled with ntfs-3g, which only Linux has here.
#ifndef _WIN32

#include "scan/ntfs/MftScan.h"

#include "app/cli/ScanCommand.h"
#include "common/AppLog.h"
#include "platform/PathForms.h"
#include "platform/VolumeBytes.h"
#include "scan/ScanTestSupport.h"
#include "scan/Scanner.h"
#include "scan/ntfs/MftReader.h"
#include "scan/ntfs/NtfsRecord.h"
#include "support/CommandRun.h"
#include "support/IsolatedChild.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;
using platform::TSizeMeasure;

// Runs the command through the shell with both output streams discarded. It is true only when
// std::system reports a zero status, so a missing shell and a failing command both read as false.
bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Writes size bytes of fill in 4096-byte blocks, the last one cut short, so 5000 bytes go out as
// 4096 then 904. A size of 0 still leaves an empty file, because the stream creates it before the
// loop.
void WriteBytes(const fs::path& file, std::size_t size, char fill = 'k') {
    std::ofstream out(file, std::ios::binary);
    const std::string block(4096, fill);
    for (std::size_t done = 0; done < size; done += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - done)));
    }
}

// An NTFS image made with mkntfs in a scratch folder and filled through an ntfs-3g mount, which
// stays mounted (in this program's own mount namespace) for the walk to compare with. Built once
// per run of the test program, the first time a test asks for it.
class TNtfsImage {
public:
    // Null, with the reason, when this machine cannot make one.
    // Varied: every kind of entry a scan meets. Fragmented: a table in so many pieces that its
    // map spills into extension records through an attribute list.
    enum class TKind : std::uint8_t { Varied, Fragmented };

    // Null, with the reason, when this machine cannot make one.
    static TNtfsImage* Get(std::string& whyNot, TKind kind = TKind::Varied) {
        // There is one slot per kind, indexed by the enum's value, so the Varied and Fragmented
        // images are made and cached independently.
        static std::string reasons[2];
        static std::unique_ptr<TNtfsImage> images[2];
        static bool made[2] = {false, false};
        const auto at = static_cast<std::size_t>(kind);
        // made is set before Make runs, so a kind that failed is never tried again: later callers
        // get the same null image and the same reason.
        if (!made[at]) {
            made[at] = true;
            images[at] = Make(kind, reasons[at]);
        }
        whyNot = reasons[at];
        return images[at].get();
    }

    ~TNtfsImage() {
        // The mount is detached lazily, and only when Make got as far as mounting.
        if (FMounted) {
            ::umount2(FMount.c_str(), MNT_DETACH);
        }
    }

    const fs::path& Image() const { return FImage; }
    const fs::path& Mount() const { return FMount; }

private:
    static std::unique_ptr<TNtfsImage> Make(TKind kind, std::string& whyNot) {
        // Missing tools or no FUSE device is a reason to skip, not a failure; only a make or mount
        // that fails once the tools are present is reported as a failure.
        if (::access("/dev/fuse", R_OK | W_OK) != 0 || !Run("command -v mkntfs") ||
            !Run("command -v ntfs-3g")) {
            whyNot = "no /dev/fuse, mkntfs or ntfs-3g";
            return nullptr;
        }
        if (!OwnMountNamespace()) {
            whyNot = "no mount namespace of the test program's own to mount the image in";
            return nullptr;
        }
        auto image = std::unique_ptr<TNtfsImage>(new TNtfsImage);
        const bool varied = kind == TKind::Varied;
        // truncate creates the image file at its full size. mkntfs formats it with 4096-byte
        // clusters, matching WriteBytes' block and the one-cluster files of FillFragmented.
        // ntfs-3g mounts it with compression allowed, which the packed folder needs.
        if (!Run(std::string("truncate -s ") + (varied ? "96M" : "24M") + " '" +
                 image->FImage.string() + "'") ||
            !Run("mkntfs -q -F -f -c 4096 '" + image->FImage.string() + "'") ||
            !Run("ntfs-3g -o compression '" + image->FImage.string() + "' '" +
                 image->FMount.string() + "'")) {
            // whyNot stays empty here, so callers skip on the null image with no reason, and the
            // failure itself is what gets reported.
            ADD_FAILURE() << "the NTFS image cannot be made or mounted";
            return nullptr;
        }
        // Set only after the mount succeeded, so the destructor never unmounts a path that was not
        // mounted.
        image->FMounted = true;
        // The volume is filled through the mount and then synced, because the tests read the image
        // file's bytes directly rather than through ntfs-3g.
        if (varied) {
            image->Fill();
        } else {
            image->FillFragmented();
        }
        ::sync();
        return image;
    }

    // FScratch is declared before FImage and FMount, so it already exists when their initialisers
    // take paths from it.
    TNtfsImage() : FImage(FScratch.Path() / "volume.img"), FMount(FScratch.MakeFolder("mount")) {}

    void Fill() {
        const fs::path& top = FMount;
        WriteBytes(top / "top.bin", 70000);
        fs::create_directories(top / "nested/a/b/c/d");
        WriteBytes(top / "nested/one", 5000);
        WriteBytes(top / "nested/a/b/two", 123456);
        // 4097 is one byte over a cluster, so this file's two measures and the limits around 4096
        // treat it differently.
        WriteBytes(top / "nested/a/b/c/d/deep", 4097);
        fs::create_directories(top / "nested/empty/inner");
        // Enough entries that the folder's index leaves its record.
        fs::create_directories(top / "many");
        // Sizes are i * 7 % 3000, spread from 0 bytes (entry-0) to 2999 bytes; for example,
        // entry-429 holds 3003 % 3000 = 3 bytes.
        for (int i = 0; i < 3000; ++i) {
            WriteBytes(top / "many" / ("entry-" + std::to_string(i)),
                       static_cast<std::size_t>(i * 7 % 3000));
        }
        // 255 characters is the longest name NTFS allows; it is used for a folder and, beside it,
        // for a file under the non-ASCII folder.
        const std::string longName(255, 'n');
        fs::create_directories(top /
                               "\xC3\x9Cnic\xC3\xB6"
                               "de \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC" /
                               longName);
        WriteBytes(top /
                       "\xC3\x9Cnic\xC3\xB6"
                       "de \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC" /
                       longName / "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB",
                   9000);
        WriteBytes(top /
                       "\xC3\x9Cnic\xC3\xB6"
                       "de \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC" /
                       std::string(255, 'f'),
                   3000);
        // One file under three names, in three folders of a small folder.
        fs::create_directories(top / "links/a");
        fs::create_directories(top / "links/b");
        fs::create_directories(top / "links/c");
        // shared is written once and given two more names, so the table and the walk must agree on
        // one file that appears in three folders.
        WriteBytes(top / "links/b/shared", 20000);
        fs::create_hard_link(top / "links/b/shared", top / "links/a/shared-a");
        fs::create_hard_link(top / "links/b/shared", top / "links/c/shared-c");
        WriteBytes(top / "links/c/own", 777);
        // Holds one 64 KiB piece of ten megabytes.
        {
            // Only the 64 KiB at 5 MiB and the last byte are written, yet the single 'e' at offset
            // 10 MiB - 1 makes the length exactly 10 MiB.
            std::ofstream sparse(top / "sparse.bin", std::ios::binary);
            sparse.seekp(5 << 20);
            sparse.write(std::string(65536, 's').data(), 65536);
            sparse.seekp((10 << 20) - 1);
            sparse.put('e');
        }
        // Types: extensions in both cases, several dots, none, and a file linked under two types.
        fs::create_directories(top / "types/sub");
        WriteBytes(top / "types/a.txt", 5000);
        WriteBytes(top / "types/b.TXT", 7000);
        WriteBytes(top / "types/c.tar.gz", 90000);
        // .hidden starts with a dot, ends. ends with one, and c.tar.gz has several, so both scans
        // must split extensions the same way on these edge cases.
        WriteBytes(top / "types/.hidden", 3000);
        WriteBytes(top / "types/ends.", 2000);
        WriteBytes(top / "types/sub/d.txt", 11000);
        WriteBytes(top / "types/sub/photo.jpg", 40000);
        // photo.png is a second name of photo.jpg: one file under two extensions.
        fs::create_hard_link(top / "types/sub/photo.jpg", top / "types/photo.png");
        // Files created in a folder marked compressed are compressed.
        fs::create_directories(top / "packed");
        // Folder and compressed, big-endian.
        const unsigned char flags[4] = {0, 0, 0x08, 0x10};
        // EXPECT rather than ASSERT: if the attribute is refused, the failure is reported, but the
        // rest of the image is still filled.
        EXPECT_EQ(
            ::setxattr((top / "packed").c_str(), "system.ntfs_attrib_be", flags, sizeof(flags), 0),
            0);
        // 300000 bytes of one repeated letter, written after the folder is marked, so the file is
        // created compressed.
        WriteBytes(top / "packed/text", 300000, 'p');
        fs::create_directories(top / "tiny");
        // Twelve files of 40 to 480 bytes, in 40-byte steps, all far below one cluster.
        for (int i = 1; i <= 12; ++i) {
            WriteBytes(top / "tiny" / ("t" + std::to_string(i)), static_cast<std::size_t>(i * 40));
        }
        fs::create_directories(top / "linked");
        WriteBytes(top / "linked/target", 50000);
        fs::create_symlink("target", top / "linked/to-target");
        fs::create_directory_symlink("../nested", top / "linked/to-nested");
        // A junction-like reparse point: a folder whose reparse data names another folder.
        fs::create_directories(top / "linked/junction");
        WriteBytes(top / "linked/junction/hidden", 60000);
        // The junction's content is written before the folder gets reparse data, so 60000 bytes
        // sit inside a folder that is also a reparse point.
        SetMountPointReparse(top / "linked/junction");
        // Records freed again leave holes in the table.
        fs::create_directories(top / "churn");
        // 400 files of 6000 bytes are made, then all but every fifth are removed: 320 records are
        // freed and 80 files (gone-0, gone-5, ...) remain.
        for (int i = 0; i < 400; ++i) {
            WriteBytes(top / "churn" / ("gone-" + std::to_string(i)), 6000);
        }
        for (int i = 0; i < 400; ++i) {
            if (i % 5 != 0) {
                fs::remove(top / "churn" / ("gone-" + std::to_string(i)));
            }
        }
    }

    // Fills the volume with one-cluster files, frees every other one, then adds more records
    // than were freed: the table grows a cluster at a time into the holes.
    void FillFragmented() {
        fs::create_directories(FMount / "fill");
        fs::create_directories(FMount / "grow");
        const std::string block(4096, 'b');
        int count = 0;
        // Writes one-cluster files until a write or flush fails on the full volume. count ends as
        // the index of that failing file, so f0 to f(count-1) were written whole.
        for (;; ++count) {
            std::ofstream out(FMount / "fill" / ("f" + std::to_string(count)), std::ios::binary);
            if (!out.write(block.data(), static_cast<std::streamsize>(block.size())) ||
                !out.flush()) {
                break;
            }
        }
        // Removing every even-numbered file frees about count / 2 single clusters scattered across
        // the volume.
        for (int i = 0; i < count; i += 2) {
            fs::remove(FMount / "fill" / ("f" + std::to_string(i)));
        }
        // Each file is made by a temporary stream that closes at once, so it adds a record but no
        // data cluster.
        for (int i = 0; i < count / 2 + 6000; ++i) {
            std::ofstream(FMount / "grow" / ("g" + std::to_string(i)));
        }
    }

    // Mount-point reparse data for "\??\C:\target", in the volume's own layout.
    static void SetMountPointReparse(const fs::path& folder) {
        // 13 UTF-16 units, so units below is 26 bytes.
        const std::u16string target = u"\\??\\C:\\target";
        std::string buffer;
        // Appends v little-endian, low byte first.
        const auto u16 = [&](std::uint16_t v) {
            buffer.push_back(static_cast<char>(v & 0xFF));
            buffer.push_back(static_cast<char>(v >> 8));
        };
        // units is the name's length in bytes, not characters.
        const auto units = static_cast<std::uint16_t>(target.size() * 2);
        const std::uint32_t tag = 0xA0000003;
        // The tag's four bytes, little-endian.
        for (int i = 0; i < 4; ++i) {
            buffer.push_back(static_cast<char>((tag >> (i * 8)) & 0xFF));
        }
        // The data length counts what follows the 8-byte head: four 2-byte name fields, then two
        // copies of the name, each with a 2-byte terminator. That gives 8 + 26 * 2 + 4 = 64 bytes.
        u16(static_cast<std::uint16_t>(8 + units * 2 + 4));
        u16(0);
        // Offsets and lengths of the two names: the first at 0 with 26 bytes, the second at 26 + 2
        // = 28, just past the first name's terminator, also 26 bytes.
        u16(0);
        u16(units);
        u16(static_cast<std::uint16_t>(units + 2));
        u16(units);
        // The name twice, each followed by a zero unit, as the offsets above require.
        for (const char16_t c : target) {
            u16(c);
        }
        u16(0);
        for (const char16_t c : target) {
            u16(c);
        }
        u16(0);
        EXPECT_EQ(
            ::setxattr(folder.c_str(), "system.ntfs_reparse_data", buffer.data(), buffer.size(), 0),
            0)
            << "ntfs-3g refused the reparse data";
    }

    ScratchFolder FScratch;
    fs::path FImage;
    fs::path FMount;
    bool FMounted = false;
};

// Each folder's file types: extension to bytes and files.
using TTypesMap =
    std::map<TNativeString, std::map<TNativeString, std::pair<std::int64_t, std::int64_t>>>;

// Visits every folder key of the table and keeps only those for which Find returns type totals, so
// folders without kept types are absent from the map rather than present and empty.
TTypesMap TypesToMap(const TFolderSizeTable& table, const TScanFileTypes& types) {
    TTypesMap map;
    table.ForEach([&](const TNativeString& key, std::int64_t) {
        if (const auto totals = types.Find(table.NodeOf(key))) {
            auto& rows = map[key];
            for (const auto& row : totals->Rows) {
                rows[row.Extension] = {row.Bytes, row.Files};
            }
        }
    });
    return map;
}

// With every folder's file types when asked for them.
TTableMap WalkToMap(const fs::path& root, std::int64_t limit, TSizeMeasure measure,
                    TTypesMap* types = nullptr) {
    TScanner scanner;
    // The volume table is refused so this is always a walk. Types are kept with the same argument
    // 1 that TableToMap passes, so both type maps cover the same folders.
    scanner.AllowVolumeTable(false);
    scanner.KeepFolderTypesFrom(1);
    scanner.Scan(root, limit, measure);
    scanner.Wait();
    EXPECT_TRUE(scanner.ScanDone());
    // If the scan used another method, the comparison would not be between table and walk, so the
    // method is checked as well.
    EXPECT_EQ(scanner.Method(), TScanMethod::Walk);
    if (types != nullptr) {
        *types = TypesToMap(scanner.FolderList(), scanner.FileTypeTables());
    }
    return ToMap(scanner.FolderList());
}

TTableMap TableToMap(const TNtfsImage& image, const fs::path& root,
                     const std::vector<std::u16string>& below, std::int64_t limit,
                     TSizeMeasure measure, TTypesMap* types = nullptr) {
    // The bytes come from the image file, not from the mount; the root is given both as the
    // mount's folder key and as the names below the volume's root.
    const auto volume = platform::OpenVolumeBytes(image.Image());
    EXPECT_NE(volume, nullptr);
    TFolderSizeTable table;
    TScanFileTypes typeTables;
    std::string why;
    // stop is never set, and the progress callback ignores the counts it is given.
    const std::atomic<bool> stop{false};
    EXPECT_TRUE(ntfs::ScanVolumeTable(
        *volume, platform::path_forms::NativeFolderKey(root), below, {limit, measure}, stop, table,
        {typeTables, 1}, [](const ntfs::TMftScanCounts&) {}, why))
        << why;
    table.Seal();
    typeTables.Seal();
    if (types != nullptr) {
        *types = TypesToMap(table, typeTables);
    }
    return ToMap(table);
}

// Declares whyNot and the image pointer in the test's own scope, so it can be used once per test,
// and skips the test when the Varied image cannot be made.
#define KORVANE_GET_IMAGE(image)                                                                   \
    std::string whyNot;                                                                            \
    TNtfsImage* image = TNtfsImage::Get(whyNot);                                                   \
    if (image == nullptr) {                                                                        \
        KORVANE_SKIP_MISSING() << whyNot;                                                          \
    }

TEST(MftScanTest, TableEqualsTheWalkOfTheMountInBothMeasuresAtEachLimit) {
    KORVANE_GET_IMAGE(image);
    const struct {
        const char* Below;
        std::vector<std::u16string> Names;
    } roots[] = {
        {"", {}},
        {"nested", {u"nested"}},
        {"links", {u"links"}},
        {"types", {u"types"}},
        {"\xC3\x9Cnic\xC3\xB6"
         "de \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
         {u"\u00DCnic\u00F6de \u2713 \u65E5\u672C"}},
    };
    // Five roots, two measures and five limits make 50 comparisons of table against walk, for
    // folder totals and for file types.
    for (const auto& root : roots) {
        // An empty Below is the volume's root, which is the mount itself and has no names below
        // it.
        const fs::path path = root.Below[0] == '\0' ? image->Mount() : image->Mount() / root.Below;
        for (const auto measure : {TSizeMeasure::Length, TSizeMeasure::Allocated}) {
            // Limits run from 0 through one cluster and 64 KiB up to 1 MiB, so files such as deep
            // at 4097 bytes or the sparse file fall on different sides of them.
            for (const std::int64_t limit : {0, 100, 4096, 65536, 1 << 20}) {
                SCOPED_TRACE(std::string(root.Below) + " measure " +
                             std::to_string(static_cast<int>(measure)) + " limit " +
                             std::to_string(limit));
                TTypesMap tableTypes;
                TTypesMap walkTypes;
                EXPECT_EQ(TableToMap(*image, path, root.Names, limit, measure, &tableTypes),
                          WalkToMap(path, limit, measure, &walkTypes));
                EXPECT_EQ(tableTypes, walkTypes);
                // At limit 0, some folder must have types; otherwise two empty type maps would
                // compare equal and prove nothing.
                if (limit == 0) {
                    EXPECT_FALSE(walkTypes.empty());
                }
            }
        }
    }
}

TEST(MftScanTest, ScanOfTheMountReadsTheTableUnlessTheWalkIsAsked) {
    KORVANE_GET_IMAGE(image);
    for (const auto measure : {TSizeMeasure::Length, TSizeMeasure::Allocated}) {
        TScanner scanner;
        // AllowVolumeTable is left as it is here, so on the ntfs-3g mount the scanner must choose
        // the table.
        scanner.Scan(image->Mount() / "nested", 0, measure);
        scanner.Wait();
        ASSERT_TRUE(scanner.ScanDone());
        EXPECT_EQ(scanner.Method(), TScanMethod::VolumeTable);
        TScanner walked;
        walked.AllowVolumeTable(false);
        walked.Scan(image->Mount() / "nested", 0, measure);
        walked.Wait();
        EXPECT_EQ(ToMap(scanner.FolderList()), ToMap(walked.FolderList()));
        // The figures shown with the table are the walk's too.
        EXPECT_EQ(scanner.Progress(), walked.Progress());
    }
    // Runs the scan command with the given arguments and the mount as the last one, capturing its
    // output and error streams.
    const auto scan = [&](std::vector<std::string> args) {
        args.push_back(image->Mount().string());
        return RunCapturing([&](std::FILE* out, std::FILE* err) {
            std::vector<std::string_view> views(args.begin(), args.end());
            return cli::RunScanCommand(views, out, err);
        });
    };
    // With --json, the method is reported as mft unless --walk is passed; plain output names it on
    // a '; method' line.
    const auto fast = scan({"--json"});
    const auto walked = scan({"--json", "--walk"});
    EXPECT_NE(fast.Out.find("\"method\": \"mft\""), std::string::npos) << fast.Out;
    EXPECT_NE(walked.Out.find("\"method\": \"walk\""), std::string::npos) << walked.Out;
    EXPECT_NE(scan({}).Out.find("; method mft\n"), std::string::npos);
}

TEST(MftScanTest, TableInManyPiecesIsFollowedThroughItsAttributeList) {
    std::string whyNot;
    TNtfsImage* image = TNtfsImage::Get(whyNot, TNtfsImage::TKind::Fragmented);
    if (image == nullptr) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    const auto volume = platform::OpenVolumeBytes(image->Image());
    ntfs::TMftReader reader(*volume);
    std::string why;
    ASSERT_TRUE(reader.Open(why)) << why;
    // More than one map record means the table's map spread through an attribute list into
    // extension records, which is what the fragmented image is made for.
    EXPECT_GT(reader.MapRecords(), 1U);
    for (const auto measure : {TSizeMeasure::Length, TSizeMeasure::Allocated}) {
        // Limits of 0 and one cluster split the image's one-cluster files from its empty ones.
        for (const std::int64_t limit : {0, 4096}) {
            EXPECT_EQ(TableToMap(*image, image->Mount(), {}, limit, measure),
                      WalkToMap(image->Mount(), limit, measure));
        }
    }
}

// The counts climb while the records are read, as the walk's do while it lists folders, and end
// as the walk's.
TEST(MftScanTest, CountsClimbWhileTheRecordsAreReadAndEndAsTheWalks) {
    std::string whyNot;
    TNtfsImage* image = TNtfsImage::Get(whyNot, TNtfsImage::TKind::Fragmented);
    if (image == nullptr) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    const auto volume = platform::OpenVolumeBytes(image->Image());
    TFolderSizeTable table;
    TScanFileTypes types;
    std::string why;
    const std::atomic<bool> stop{false};
    std::vector<ntfs::TMftScanCounts> told;
    ASSERT_TRUE(ntfs::ScanVolumeTable(
        *volume, platform::path_forms::NativeFolderKey(image->Mount()), {},
        {0, TSizeMeasure::Length}, stop, table, {types},
        [&](const ntfs::TMftScanCounts& counts) { told.push_back(counts); }, why))
        << why;
    // Two or more while reading, then the root's.
    ASSERT_GE(told.size(), 3U);
    // The very first report already counts some files and bytes.
    EXPECT_GT(told.front().Files, 0);
    EXPECT_GT(told.front().Bytes, 0);
    // The loop stops before the last report, the root's, so only reports made while reading must
    // climb: files strictly, bytes never falling.
    for (std::size_t i = 1; i + 1 < told.size(); ++i) {
        EXPECT_GT(told[i].Files, told[i - 1].Files);
        EXPECT_GE(told[i].Bytes, told[i - 1].Bytes);
    }
    EXPECT_LT(told.front().Files, told.back().Files);
    TScanner walked;
    walked.AllowVolumeTable(false);
    walked.Scan(image->Mount(), 0, TSizeMeasure::Length);
    walked.Wait();
    const TScanProgress walkedCounts = walked.Progress();
    // The final report must equal the walk's folders, files and bytes.
    EXPECT_EQ(told.back(),
              (ntfs::TMftScanCounts{walkedCounts.Folders, walkedCounts.Files, walkedCounts.Bytes}));
}

TEST(MftScanTest, AScanThatWalksSaysWhyInTheLog) {
    ScratchFolder scratch;
    const auto root = scratch.MakeFolder("plain");
    scratch.MakeFile("plain/a", 10);
    // Logs every level into a logs folder inside the scratch folder for the scan that follows.
    AppLog().Initialize("Korvane", "kvx", scratch.MakeFolder("logs"), 0, TLogLevel::All);
    TScanner scanner;
    // The scratch folder is not on an NTFS mount, so the scanner walks and logs why.
    scanner.Scan(root, 0);
    scanner.Wait();
    // Committed before the file is read, so the scan's lines are in it.
    AppLog().Commit();
    const auto log = ReadText(AppLog().LogFileName());
    // Logging is turned off again while the scratch folder still exists.
    AppLog().Initialize("Korvane", "kvx", scratch.Path() / "logs", 0, TLogLevel::None);
    EXPECT_EQ(scanner.Method(), TScanMethod::Walk);
    EXPECT_NE(log.find("Scan of " + root.string() + " walks its folders: not on an NTFS mount"),
              std::string::npos)
        << log;
}

// Records as the table holds them, then damaged one way each: a damaged record in use is never
// taken for a file, and the parser reads nothing outside it.
TEST(MftScanTest, DamagedRecordsAreToldFromFreeAndGoodOnes) {
    KORVANE_GET_IMAGE(image);
    const auto volume = platform::OpenVolumeBytes(image->Image());
    ntfs::TMftReader reader(*volume);
    std::string why;
    ASSERT_TRUE(reader.Open(why)) << why;
    const std::size_t size = reader.Geometry().RecordSize;
    // The top folder's record, read straight from the table's first clusters.
    std::vector<std::byte> top(size);
    // The top folder is record 5, and records of RecordSize bytes start at the table's first
    // cluster, so its bytes begin at MftCluster * ClusterSize + 5 * RecordSize.
    ASSERT_TRUE(
        volume->Read(reader.Geometry().MftCluster * reader.Geometry().ClusterSize + 5 * size, top));
    const struct {
        const char* Damage;
        std::size_t At;
        std::uint8_t Value;
        ntfs::TRecordState Expected;
    } cases[] = {
        {"none", 0, 0, ntfs::TRecordState::InUse},
        {"not in use", 0x16, 0x02, ntfs::TRecordState::Free},
        {"not a file record", 0, 'X', ntfs::TRecordState::Free},
        {"torn sector", 510, 0xEE, ntfs::TRecordState::Corrupt},
        {"update sequence too long", 0x06, 0x40, ntfs::TRecordState::Corrupt},
        {"first attribute outside", 0x15, 0x7F, ntfs::TRecordState::Corrupt},
        {"used size past the record", 0x1A, 0x7F, ntfs::TRecordState::Corrupt},
        {"attribute longer than the record", 0x3C, 0x7F, ntfs::TRecordState::Corrupt},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.Damage);
        // Each case damages a fresh copy, so no damage carries over into the next case.
        std::vector<std::byte> bytes = top;
        // The 'none' case, with At 0 and Value 0, writes nothing; 'not a file record' also writes
        // at 0, but its nonzero value lets it through.
        if (damage.At != 0 || damage.Value != 0) {
            bytes[damage.At] = static_cast<std::byte>(damage.Value);
        }
        ntfs::TRecordFacts facts;
        EXPECT_EQ(ntfs::ParseRecord(bytes, facts), damage.Expected);
        // Only an intact record is read further: the root folder carries the single name '.'.
        if (damage.Expected == ntfs::TRecordState::InUse) {
            EXPECT_TRUE(facts.Folder);
            ASSERT_EQ(facts.Names.size(), 1U);
            EXPECT_EQ(facts.Names[0].Text(), u".");
        }
    }
}

// A volume that is not NTFS, or whose table is damaged, is refused with a reason, and the
// scanner walks instead.
TEST(MftScanTest, DamagedVolumesAreRefusedWithAReason) {
    KORVANE_GET_IMAGE(image);
    ScratchFolder scratch;
    const auto copy = scratch.Path() / "copy.img";
    // Damage goes into a copy, so the shared image stays whole for the other tests.
    fs::copy_file(image->Image(), copy);
    // Each call opens the copy again, so it sees every patch made so far. The scan must fail,
    // leave the table empty and return its reason.
    const auto refusal = [&] {
        const auto volume = platform::OpenVolumeBytes(copy);
        TFolderSizeTable table;
        TScanFileTypes types;
        std::string why;
        const std::atomic<bool> stop{false};
        EXPECT_FALSE(ntfs::ScanVolumeTable(
            *volume, "/mnt", {}, {0, TSizeMeasure::Length}, stop, table, {types},
            [](const ntfs::TMftScanCounts&) {}, why));
        EXPECT_TRUE(table.empty());
        return why;
    };
    const auto patch = [&](std::uint64_t offset, std::string_view bytes) {
        std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    // Opened once, before any patch, only to learn where the table and its records lie.
    const auto volume = platform::OpenVolumeBytes(copy);
    ntfs::TMftReader reader(*volume);
    std::string why;
    ASSERT_TRUE(reader.Open(why));
    const std::uint64_t table = reader.Geometry().MftCluster * reader.Geometry().ClusterSize;
    const std::uint64_t record = reader.Geometry().RecordSize;
    // A torn sector in the top folder's record.
    patch(table + 5 * record + 510, "\xEE\xEE");
    // Record 5 keeps this torn sector through the later patches.
    EXPECT_EQ(refusal(), "record 5 does not hold together");
    // The table's own map pointing past the volume's end.
    patch(table + 0x1FE, "\x00");
    EXPECT_NE(refusal(), "");
    // The torn record is still in place when the boot sector is changed, so this reason shows that
    // the boot sector is judged before any record.
    patch(3, "EXFAT   ");
    EXPECT_EQ(refusal(), "the volume's boot sector is not an NTFS one");
}

} // namespace
} // namespace korvane::testing

#endif

/*
 * Builds a fixed tree of sparse files inside the object's own temporary folder and offers helpers
 * for a screenshot run: the tree's root, an offscreen-platform setting whose screen is described
 * by a JSON file written into the tree, and a blocking finished scan of a path. FValid turns false
 * as soon as any single file fails.
 */
#include "gui/shell/ScreenshotTree.h"

#include "gui/base/PathText.h"
#include "scan/Scanner.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

namespace korvane {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMega = 1024 * 1024;

// Creates the parent folders and an empty file, then grows the file to size with resize_file,
// which writes no data. The result rests on the resize alone, and the resize also fails when the
// folders or the file could not be made.
bool MakeSparseFile(const fs::path& path, std::uintmax_t size) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size, error);
    return !error;
}

} // namespace

TScreenshotTree::TScreenshotTree() {
    // Without a temporary folder nothing is made and FValid stays false.
    if (!FFolder.isValid()) {
        return;
    }
    const auto root = Root();
    const std::pair<const char*, std::uintmax_t> files[] = {
        {"Home/Videos/Holiday/beach.mkv", 900 * kMega},
        {"Home/Videos/Talks/keynote.mp4", 400 * kMega},
        {"Home/Music/album.flac", 300 * kMega},
        {"Home/Photos/2025/raw.cr3", 250 * kMega},
        {"Home/Documents/report.pdf", 120 * kMega},
        {"Home/Downloads/installer.iso", 350 * kMega},
        {"Home/disk-image.img", 500 * kMega},
        {"Home/notes.txt", 80 * kMega},
        {"Projects/build/output.bin", 640 * kMega},
        {"Projects/sources/archive.tar", 210 * kMega},
        {"Archive/old-photos.zip", 180 * kMega},
    };
    FValid = true;
    for (const auto& [name, size] : files) {
        // The call comes first in the &&, so one failure never skips the later files, while FValid
        // stays false once any file has failed.
        FValid = MakeSparseFile(root / name, size) && FValid;
    }
    // Twelve folders ranked by size, more than the pie has slices for, and a few files.
    for (int i = 1; i <= 12; ++i) {
        // Zero-pads to two digits, so 7 gives folder-07 and 12 gives folder-12. Sizes fall as the
        // number rises: folder-01 gets 1200 MB and folder-12 gets 100 MB.
        const auto number = std::string(i < 10 ? "0" : "") + std::to_string(i);
        FValid = MakeSparseFile(root / "Ranked" / ("folder-" + number) / "data.bin",
                                static_cast<std::uintmax_t>(13 - i) * 100 * kMega) &&
                 FValid;
    }
    // Three loose files of 30, 60 and 90 MB sit beside the ranked folders.
    for (int i = 1; i <= 3; ++i) {
        FValid = MakeSparseFile(root / "Ranked" / ("file-" + std::to_string(i) + ".bin"),
                                static_cast<std::uintmax_t>(i) * 30 * kMega) &&
                 FValid;
    }
    // Enough small files that a scan shows its counters running for a moment.
    for (int i = 0; i < 20000; ++i) {
        // Spreads the 20000 files over 200 subfolders of 100 each, so part-250.c lands in
        // subfolder 2.
        FValid = MakeSparseFile(root / "Projects/sources" / std::to_string(i / 100) /
                                    ("part-" + std::to_string(i) + ".c"),
                                4096) &&
                 FValid;
    }
}

fs::path TScreenshotTree::Root() const {
    return PathFromText(FFolder.path());
}

// Rewrites screens.json on each call and returns a QT_QPA_PLATFORM value that names the file.
QByteArray TScreenshotTree::OffscreenPlatform() const {
    const auto file = Root() / "screens.json";
    std::ofstream(file, std::ios::binary)
        << R"({"screens": [{"name": "shots", "x": 0, "y": 0, "width": 1280, "height": 800,)"
        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    return "offscreen:configfile=" + QByteArray::fromStdString(file.string());
}

TResultToShow TScreenshotTree::FinishedScan(const fs::path& path) {
    auto scanner = std::make_shared<TScanner>();
    // Wait blocks until the scan ends, so the result is complete when it is returned.
    scanner->Scan(path, 0);
    scanner->Wait();
    return {FinishedScanResult(kNoScanEntry, path, std::move(scanner), nullptr)};
}

} // namespace korvane

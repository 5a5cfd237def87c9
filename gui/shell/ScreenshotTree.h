#pragma once

#include "app/AppMessages.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <filesystem>

namespace korvane {

// A small made-up tree of folders and sparse files in a temporary folder of its own, removed with
// everything in it when the object goes. The screenshot drivers show it, so that they never scan
// the user's folders or the whole file system.
class TScreenshotTree {
public:
    TScreenshotTree();

    // False when the tree could not be made.
    bool IsValid() const { return FValid; }
    // The tree's top folder, whose subfolders are the ones to scan.
    std::filesystem::path Root() const;
    // The offscreen platform with a 1280 x 800 screen described by a file in the tree, on which the
    // main window opens at its full first size.
    QByteArray OffscreenPlatform() const;
    // A finished scan of path, which lies in the tree.
    static TResultToShow FinishedScan(const std::filesystem::path& path);

private:
    QTemporaryDir FFolder;
    bool FValid = false;
};

} // namespace korvane

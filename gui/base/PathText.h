#pragma once

#include <QString>

#include <filesystem>

namespace korvane {

// Paths to and from Qt's text, the one way every page converts them: UTF-16 on Windows; on POSIX
// the file system's bytes through Qt's file-name encoding, so a name that is not valid UTF-8
// comes back to the same bytes it left as.
std::filesystem::path PathFromText(const QString& text);
QString TextFromPath(const std::filesystem::path& path);

} // namespace korvane

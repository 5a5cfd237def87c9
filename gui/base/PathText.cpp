/*
 * Converts paths to and from Qt text, choosing the conversion at compile time by platform.
 */
#include "gui/base/PathText.h"

#include <QByteArray>
#include <QFile>

namespace korvane {

std::filesystem::path PathFromText(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    // encodeName gives the bytes that decodeName in TextFromPath reads back.
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

QString TextFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace korvane

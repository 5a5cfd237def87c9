/*
 * Builds the text that pairs a rounded size with its exact byte count.
 */
#include "gui/base/SizeText.h"

#include "common/NumberFormat.h"
#include "gui/base/TranslationSupport.h"

namespace korvane {

QString ExactSizeText(std::int64_t bytes) {
    // The translated template's %s takes the grouped byte count.
    return QString::fromStdString(LocalSize(bytes)) + QStringLiteral(" (") +
           Tr("%s bytes")
               .replace(QStringLiteral("%s"), QString::fromStdString(LocalNumber(bytes))) +
           QLatin1Char(')');
}

} // namespace korvane

#pragma once

#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace korvane {

// The translation of an English text through the language controller, as Qt text; the line
// breaks of a translation arrive as CR LF and are shown as plain line breaks.
QString Tr(std::string_view english);
QString Tr(const QString& english);
QString Tr(const char* english);
QString Tr(const std::string& english);

// Passes the text of every label, button and check box under root (root included) through the
// translation again. A text that shows an earlier translation is mapped back to English first,
// so this works any number of times. Rich-text labels are left alone: their pages compose them.
void TranslateTextObjects(QWidget* root);

} // namespace korvane

#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The main window's caption: "Korvane ", the version, " - " and the operating-system text with
// the Windows wording tidied. When the text names a build above 21990 ("Build 22631" or
// "OS Build 22631.2861") the first "Windows 10" becomes "Windows 11" and the version "10." "11.";
// then the first "Version" is removed, the first "OS Build" becomes "Build" and the first
// "Edition" is removed. Other systems' texts pass unchanged unless they hold those words.
std::string MakeMainCaption(std::string_view version, std::string_view osText);

// The build number named in an operating-system text, 0 when it names none.
long long BuildNumberOf(std::string_view osText);

} // namespace korvane

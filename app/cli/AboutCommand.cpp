#include "app/cli/AboutCommand.h"

#include "common/CommonUtils.h"
#include "common/DateTime.h"
#include "common/TextEncoding.h"

#include <cstdio>
#include <string>

namespace korvane::cli {

namespace {

void PrintLine(const char* label, const std::string& value) {
    std::printf("%-16s %s\n", label, value.c_str());
}

} // namespace

int RunAboutCommand(TCommandArgs) {
    PrintLine("Version:", GetProgramFileVersion());
    PrintLine("Release date:", FormatDate(GetReleaseDate()));
    PrintLine("Web site:", GetWebSiteUrl());
    PrintLine("System:", GetOSVersionText());
    PrintLine("Administrator:", IsUserAdmin() ? "yes" : "no");
    PrintLine("Program folder:", PathToUtf8(GetProgramFolder()));
    PrintLine("Settings folder:", PathToUtf8(GetUserAppDataFolder("KorvaneApp")));
    PrintLine("Log folder:", PathToUtf8(GetLogsFolder("Korvane")));
    return 0;
}

} // namespace korvane::cli

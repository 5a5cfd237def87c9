// The arguments of the Windows program, read from the command line's UTF-16 text: main()'s own
// are in the ANSI code page, where a name like "写真" becomes "??".
#ifdef _WIN32

#include "platform/windows/CommandLineArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::platform {
namespace {

TEST(CommandLineWindowsTest, ArgumentsKeepEveryCharacterAndFollowTheSystemsQuoting) {
    const struct {
        std::wstring Line;
        std::vector<std::string> Arguments;
    } cases[] = {
        {L"korvane.exe scan \"S:\\Fotos \u00c6r\u00f8 \u5199\u771f\"",
         {"scan", "S:\\Fotos \xc3\x86r\xc3\xb8 \xe5\x86\x99\xe7\x9c\x9f"}},
        {L"\"C:\\Program Files\\Korvane\\korvane.exe\" about", {"about"}},
        {L"korvane.exe delete --trash C:\\a\\ \"D:\\b c\\\\\"",
         {"delete", "--trash", "C:\\a\\", "D:\\b c\\"}},
        {L"korvane.exe", {}},
        {L"", {}},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(win::ArgumentsInUtf8(example.Line), example.Arguments);
    }
}

} // namespace
} // namespace korvane::platform

#endif

#include "app/cli/DrivesCommand.h"

#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace korvane::cli {
namespace {

using korvane::testing::RunCapturing;

testing::TCommandRun RunCommand(int (*command)(TCommandArgs, std::FILE*, std::FILE*),
                                std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> list(args);
    return RunCapturing([&](std::FILE* out, std::FILE* err) { return command(list, out, err); });
}

TEST(DrivesCommandTest, ListsDrivesAsLinesOrJson) {
    const auto lines = RunCommand(RunDrivesCommand, {});
    EXPECT_EQ(lines.Code, 0);
    EXPECT_NE(lines.Out.find(" free  "), std::string::npos) << lines.Out;

    const auto json = RunCommand(RunDrivesCommand, {"--json"});
    EXPECT_EQ(json.Code, 0);
    EXPECT_TRUE(json.Out.starts_with("[\n{\"caption\":")) << json.Out;
    for (const auto* field :
         {"\"details\":", "\"model\":", "\"status\":", "\"totalSpace\":", "\"totalText\":",
          "\"freeSpace\":", "\"freeText\":", "\"ssd\":", "\"path\":"}) {
        EXPECT_NE(json.Out.find(field), std::string::npos) << field;
    }
}

TEST(DrivesCommandTest, SysInfoPrintsTheSummary) {
    const auto json = RunCommand(RunSysInfoCommand, {"--json"});
    EXPECT_EQ(json.Code, 0);
    for (const auto* field : {"\"source\":", "\"title\":", "\"os\":", "\"processor\":",
                              "\"memory\":", "\"smbios\":{\"valid\":", "\"sysInfos\":{"}) {
        EXPECT_NE(json.Out.find(field), std::string::npos) << field;
    }
    const auto lines = RunCommand(RunSysInfoCommand, {});
    EXPECT_EQ(lines.Code, 0);
    EXPECT_EQ(lines.Out.find('\r'), std::string::npos);
}

TEST(DrivesCommandTest, BadArgumentsAreUsageErrors) {
    using TRunner = int (*)(TCommandArgs, std::FILE*, std::FILE*);
    for (const TRunner command : {TRunner{RunDrivesCommand}, TRunner{RunSysInfoCommand}}) {
        for (const auto arg : {"--jsn", "extra"}) {
            const auto run = RunCommand(command, {arg});
            EXPECT_EQ(run.Code, 2);
            EXPECT_TRUE(run.Out.empty());
            EXPECT_TRUE(run.Err.starts_with("usage: korvane ")) << run.Err;
        }
    }
}

} // namespace
} // namespace korvane::cli

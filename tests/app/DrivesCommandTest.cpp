/*
 * Runs the drives and sysinfo commands in-process and checks their text and JSON output, their
 * exit codes and their usage errors. RunCommand takes either command as a function pointer, so one
 * helper and one loop serve both. Off Windows, one test mounts a small tmpfs where only this test
 * program sees it and checks the exact byte figures listed for it. Off Windows, the sysinfo test
 * also checks the title and os fields against the host name, the kernel release and
 * /etc/os-release, read directly.
 */
#include "app/cli/DrivesCommand.h"

#include "support/CommandRun.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"

#if !defined(_WIN32)
#include "support/IsolatedChild.h"
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#if !defined(_WIN32)
#include <sys/mount.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace korvane::cli {
namespace {

using korvane::testing::RunCapturing;
using korvane::testing::ScratchFolder;

testing::TCommandRun RunCommand(int (*command)(TCommandArgs, std::FILE*, std::FILE*),
                                std::initializer_list<std::string_view> args) {
    // The arguments are copied into a vector that the lambda passes on as the command's argument
    // list.
    const std::vector<std::string_view> list(args);
    return RunCapturing([&](std::FILE* out, std::FILE* err) { return command(list, out, err); });
}

TEST(DrivesCommandTest, ListsDrivesAsLinesOrJson) {
    const auto lines = RunCommand(RunDrivesCommand, {});
    EXPECT_EQ(lines.Code, 0);
    // Drives vary by machine, so only the fixed pieces of each text line's format are looked for.
    EXPECT_NE(lines.Out.find(" free, "), std::string::npos) << lines.Out;
    EXPECT_NE(lines.Out.find("% full  "), std::string::npos) << lines.Out;

    const auto json = RunCommand(RunDrivesCommand, {"--json"});
    EXPECT_EQ(json.Code, 0);
    // The JSON is an array whose first drive object opens with its caption.
    EXPECT_TRUE(json.Out.starts_with("[\n{\"caption\":")) << json.Out;
    for (const auto* field :
         {"\"details\":", "\"model\":", "\"status\":", "\"totalSpace\":", "\"totalText\":",
          "\"usedSpace\":", "\"usedText\":", "\"usedPercent\":", "\"freeSpace\":", "\"freeText\":",
          "\"ssd\":", "\"path\":"}) {
        EXPECT_NE(json.Out.find(field), std::string::npos) << field;
    }
}

#if !defined(_WIN32)
// A memory file system of a known size, mounted where only this test program sees it, is listed
// with the figures its pages give: 4 MiB in all, 1 MiB of them filled.
TEST(DrivesCommandTest, AMountedDriveIsListedWithItsOwnFigures) {
    ScratchFolder scratch;
    const auto mount = scratch.MakeFolder("drive");
    // The test is skipped when it cannot get its own mount namespace or cannot mount the tmpfs.
    if (!korvane::testing::OwnMountNamespace() ||
        ::mount("korvane-test", mount.c_str(), "tmpfs", 0, "size=4m") != 0) {
        KORVANE_SKIP_MISSING() << "cannot mount a memory file system here";
    }
    // 1 << 20 = 1048576 bytes are written, so the 4 MiB drive should show exactly 1 MiB used.
    std::ofstream(mount / "filled", std::ios::binary) << std::string(1 << 20, 'x');

    const auto json = RunCommand(RunDrivesCommand, {"--json"});
    ::umount2(mount.c_str(), MNT_DETACH);
    EXPECT_EQ(json.Code, 0);
    const auto start =
        json.Out.find("{\"caption\":\"(" + mount.string() + ")\",\"details\":\"RAM disk\",");
    ASSERT_NE(start, std::string::npos) << json.Out;
    // drive runs from this object's opening brace to the next '}', so the checks below look only
    // inside this drive.
    const auto drive = json.Out.substr(start, json.Out.find('}', start) + 1 - start);
    // The figures are 4 MiB = 4194304 total, 1048576 used, 1048576 / 4194304 = 25%, and 4194304 −
    // 1048576 = 3145728 free.
    for (const auto& part : {std::string("\"model\":\"\",\"status\":\"\",\"totalSpace\":4194304,"),
                             std::string("\"usedSpace\":1048576,"),
                             std::string("\"usedPercent\":25,\"freeSpace\":3145728,"),
                             "\"ssd\":false,\"path\":\"" + mount.string() + "\"}"}) {
        EXPECT_NE(drive.find(part), std::string::npos) << part << " in " << drive;
    }
}
#endif

TEST(DrivesCommandTest, SysInfoPrintsTheSummary) {
    const auto json = RunCommand(RunSysInfoCommand, {"--json"});
    EXPECT_EQ(json.Code, 0);
    for (const auto* field : {"\"source\":", "\"title\":", "\"os\":", "\"processor\":",
                              "\"memory\":", "\"smbios\":{\"valid\":", "\"sysInfos\":{"}) {
        EXPECT_NE(json.Out.find(field), std::string::npos) << field;
    }
    const auto lines = RunCommand(RunSysInfoCommand, {});
    EXPECT_EQ(lines.Code, 0);
    // The text output must carry no carriage returns.
    EXPECT_EQ(lines.Out.find('\r'), std::string::npos);
#if !defined(_WIN32)
    // The machine's name and system, as the test reads them from the kernel and os-release.
    char host[256] = {};
    // Passing one byte less than the buffer keeps a final zero even if a long name is cut short.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    utsname kernel{};
    ASSERT_EQ(::uname(&kernel), 0);
    std::ifstream release("/etc/os-release");
    std::string system;
    for (std::string line; std::getline(release, line);) {
        if (line.starts_with("PRETTY_NAME=\"") && line.ends_with('"')) {
            // 13 is the length of PRETTY_NAME=" and 14 adds the closing quote. For
            // PRETTY_NAME="Abc" (17 characters), substr(13, 3) gives Abc.
            system = line.substr(13, line.size() - 14);
        }
    }
    // The os field is expected to read "<pretty name> (Linux <release>, 64-bit)".
    const std::string expected = std::string("\"title\":\"") + host + "\",\"os\":\"" + system +
                                 " (Linux " + kernel.release + ", 64-bit)\",";
    EXPECT_NE(json.Out.find(expected), std::string::npos) << expected << " in " << json.Out;
#endif
}

TEST(DrivesCommandTest, BadArgumentsAreUsageErrors) {
    using TRunner = int (*)(TCommandArgs, std::FILE*, std::FILE*);
    for (const TRunner command : {TRunner{RunDrivesCommand}, TRunner{RunSysInfoCommand}}) {
        // An unknown flag and an extra word are each refused with code 2, no stdout, and a usage
        // line on stderr.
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

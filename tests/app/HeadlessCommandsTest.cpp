/*
 * Checks RunHeadlessCommand, which picks a command from the first argument: help and its aliases,
 * unknown commands, the commands' usage errors, names outside ASCII, and output that cannot be
 * written. RunWithOutput lets a test choose the output stream, such as /dev/full, while
 * RunCommandLine captures both streams through temporary files. HelpCommands pulls the example
 * command lines out of the help text. The README test compares those lines, in order, with the
 * README's headless section.
 */
#include "app/cli/HeadlessCommands.h"

#include "base/TextEncoding.h"
#include "support/CommandRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace korvane::cli {
namespace {

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

using korvane::testing::ReadAll;
using TRun = korvane::testing::TCommandRun;

// Runs the program's command line args, its output going to out.
TRun RunWithOutput(const std::vector<std::string>& args, std::FILE* out) {
    // stderr always goes to a temporary file that is closed when err ends; its content is read
    // back with ReadAll.
    const TFile err(std::tmpfile(), std::fclose);
    const std::vector<std::string_view> views(args.begin(), args.end());
    TRun run;
    // Out is left empty here; a caller that owns out reads it back itself.
    run.Code = RunHeadlessCommand(views, out, err.get());
    run.Err = ReadAll(err.get());
    return run;
}

TRun RunCommandLine(const std::vector<std::string>& args) {
    const TFile out(std::tmpfile(), std::fclose);
    auto run = RunWithOutput(args, out.get());
    run.Out = ReadAll(out.get());
    return run;
}

// The command lines of the help, "korvane" and its arguments, one a line.
std::vector<std::string> HelpCommands(const std::string& help) {
    std::vector<std::string> commands;
    // Command lines in the help are indented by two spaces; substr(2) drops them, so "  korvane
    // help" becomes "korvane help".
    constexpr std::string_view kIndent = "  korvane ";
    for (std::size_t at = 0; at < help.size();) {
        const auto end = help.find('\n', at);
        const auto line = help.substr(at, end - at);
        if (line.starts_with(kIndent)) {
            commands.push_back(line.substr(2));
        }
        // For a last line with no newline, end is npos, so that line is taken whole and the loop
        // ends.
        at = end == std::string::npos ? help.size() : end + 1;
    }
    return commands;
}

TEST(HeadlessCommandsTest, HelpGoesToTheStandardOutput) {
    const auto help = RunCommandLine({"help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Err.empty()) << help.Err;
    EXPECT_TRUE(help.Out.starts_with("Usage: korvane [COMMAND [ARGS...]]\n")) << help.Out;
    const auto commands = HelpCommands(help.Out);
    EXPECT_NE(
        std::find(commands.begin(), commands.end(),
                  "korvane scan [--min-size-step 0-5] [--disk-usage | --apparent-size] [--walk] "
                  "[--json] [--open SUBFOLDER] PATH"),
        commands.end())
        << help.Out;
    // --help, -h and an empty command line must all print exactly what "help" prints.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {}}) {
        const auto run = RunCommandLine(args);
        EXPECT_EQ(run.Code, 0);
        EXPECT_EQ(run.Out, help.Out);
        EXPECT_TRUE(run.Err.empty()) << run.Err;
    }
}

TEST(HeadlessCommandsTest, UnknownCommandIsRefusedWithTheUsageOnTheErrorOutput) {
    const auto help = RunCommandLine({"help"}).Out;
    struct TCase {
        std::string Command;
        std::string Shown;
    };
    // Command names are case-sensitive ("Scan"), an empty name is shown as '', and control
    // characters are shown as '?': "bo\ngus\r" becomes "bo?gus?".
    const TCase cases[] = {
        {"bogus", "bogus"}, {"--bogus", "--bogus"},   {"Scan", "Scan"}, {"-H", "-H"},
        {"", ""},           {"bo\ngus\r", "bo?gus?"},
    };
    for (const auto& c : cases) {
        // "/" is given as a second argument, so the refusal cannot come from a missing argument.
        const auto run = RunCommandLine({c.Command, "/"});
        EXPECT_EQ(run.Code, 2) << c.Shown;
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_EQ(run.Err, "korvane: unknown command '" + c.Shown + "'\n" + help);
    }
}

TEST(HeadlessCommandsTest, CommandsRefuseArgumentsTheyDoNotTake) {
    const std::vector<std::vector<std::string>> cases = {
        {"about", "extra"}, {"about", "--json"}, {"drives", "extra"},  {"sysinfo", "--jsn"},
        {"scan"},           {"scan", "--open"},  {"folders", "extra"}, {"folders", "move", "Music"},
    };
    for (const auto& args : cases) {
        const auto run = RunCommandLine(args);
        EXPECT_EQ(run.Code, 2) << args.back();
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_TRUE(run.Err.starts_with("usage: korvane " + args.front())) << run.Err;
        // Exactly one line on stderr: the usage line alone, with no full help after it.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    }
}

// The README's block of headless commands lists the help's command lines, in the same order;
// what follows a "#" there is a comment.
TEST(HeadlessCommandsTest, ReadmeListsTheCommandsOfTheHelp) {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream readme(std::filesystem::path(source) / "README.md");
    ASSERT_TRUE(readme);
    std::vector<std::string> listed;
    bool inSection = false;
    bool inBlock = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) {
            // Each "## " heading resets the flag, so only lines under "## Headless commands"
            // count.
            inSection = line == "## Headless commands";
        } else if (inSection && line.starts_with("```")) {
            if (inBlock) {
                // The second fence ends the scan, so only the first code block of the section is
                // read.
                break;
            }
            inBlock = true;
        } else if (inBlock) {
            // The text is cut at '#' and then trailing spaces are removed, so "korvane help  #
            // note" becomes "korvane help". Lines that end up empty are dropped.
            line = line.substr(0, line.find('#'));
            line.erase(line.find_last_not_of(' ') + 1);
            if (!line.empty()) {
                listed.push_back(line);
            }
        }
    }
    EXPECT_EQ(listed, HelpCommands(RunCommandLine({"help"}).Out));
}

// A full disk is simulated with /dev/full.
// Arguments are UTF-8 on every system; a name outside the ANSI code page reaches the file system
// whole on Windows too, and is printed as it is.
TEST(HeadlessCommandsTest, ANameInAnyScriptReachesTheFileSystemAndThePrintout) {
    testing::ScratchFolder scratch;
    // The name is held as UTF-8 bytes. PathFromUtf8 turns it into a path, and PathToUtf8 turns a
    // path back into argument text.
    const std::string name = "Fotos \xc3\x86r\xc3\xb8 \xe5\x86\x99\xe7\x9c\x9f";
    const auto folder = scratch.Path() / PathFromUtf8(name);
    scratch.MakeFile(folder / PathFromUtf8("\xe5\x86\x99/a.bin"), 5000);
    const auto file = scratch.MakeFile(folder / "gone.bin", 10);
    const auto folderText = PathToUtf8(folder);

    // The --open argument, a subfolder name, is itself given as UTF-8.
    auto run = RunCommandLine({"scan", "--apparent-size", "--open", "\xe5\x86\x99", folderText});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("a.bin"), std::string::npos) << run.Out;
    run = RunCommandLine({"scan", "--json", folderText});
    EXPECT_EQ(run.Code, 0) << run.Err;
    // The JSON must hold the folder's name as the very same UTF-8 bytes.
    EXPECT_NE(run.Out.find(name), std::string::npos) << run.Out;
    run = RunCommandLine({"delete", "--permanently", PathToUtf8(file)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(file));
}

#ifndef _WIN32
TEST(HeadlessCommandsTest, OutputThatCannotBeWrittenFailsWithTheReason) {
    testing::ScratchFolder scratch;
    scratch.MakeFile("small/file", 100);
    // More JSON than one stream buffer holds, so writing fails before the final flush.
    for (int i = 0; i < 100; ++i) {
        scratch.MakeFile("wide/folder-with-a-rather-long-name-" + std::to_string(i) + "/file", 10);
    }
    const auto small = (scratch.Path() / "small").string();
    const auto wide = (scratch.Path() / "wide").string();
    const std::vector<std::vector<std::string>> cases = {
        {"scan", small},
        {"scan", "--json", wide},
        {"drives"},
        {"drives", "--json"},
        {"sysinfo"},
        {"sysinfo", "--json"},
        {"about"},
        {"folders"},
        {"folders", "--json"},
        {"help"},
        {"scan", "--export", "-", wide},
    };
    for (const auto& args : cases) {
        // First each command must print something when run normally, so the failure below comes
        // from writing, not from an empty output.
        ASSERT_FALSE(RunCommandLine(args).Out.empty()) << args.front();
        // Every write to /dev/full fails with ENOSPC.
        const TFile full(std::fopen("/dev/full", "w"), std::fclose);
        ASSERT_NE(full, nullptr);
        const auto run = RunWithOutput(args, full.get());
        // A write failure gives code 1 and one stderr line with the system's reason.
        EXPECT_EQ(run.Code, 1) << args.back();
        EXPECT_EQ(run.Err, "korvane: cannot write the output: No space left on device\n")
            << args.back();
    }
    // Exporting to /dev/full as a file, rather than to "-", fails the same way.
    const auto run = RunCommandLine({"scan", "--export", "/dev/full", wide});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "korvane: cannot write the output: No space left on device\n");
}
#endif

} // namespace
} // namespace korvane::cli

// A full disk is simulated with /dev/full.
#ifndef _WIN32

#include "app/cli/HeadlessCommands.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace korvane::cli {
namespace {

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

struct TRun {
    int Code = 0;
    std::string Out;
    std::string Err;
};

std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

// Runs the program's command line args, its output going to out.
TRun RunWithOutput(const std::vector<std::string>& args, std::FILE* out) {
    const TFile err(std::tmpfile(), std::fclose);
    const std::vector<std::string_view> views(args.begin(), args.end());
    TRun run;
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
        {"scan", small}, {"scan", "--json", wide}, {"drives"}, {"drives", "--json"},
        {"sysinfo"},     {"sysinfo", "--json"},    {"about"},  {"help"},
    };
    for (const auto& args : cases) {
        ASSERT_FALSE(RunCommandLine(args).Out.empty()) << args.front();
        const TFile full(std::fopen("/dev/full", "w"), std::fclose);
        ASSERT_NE(full, nullptr);
        const auto run = RunWithOutput(args, full.get());
        EXPECT_EQ(run.Code, 1) << args.back();
        EXPECT_EQ(run.Err, "korvane: cannot write the output: No space left on device\n")
            << args.back();
    }
}

} // namespace
} // namespace korvane::cli

#endif

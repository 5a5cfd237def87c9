#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace korvane::cli {

// The standard output of a headless command. Output lost to a full disk must not pass for
// success, yet the C library keeps only a flag when a write fails and later calls overwrite
// errno, so the first failure's reason is kept here until Finish reports it.
class TCommandOutput {
public:
    explicit TCommandOutput(std::FILE* stream) : FStream(stream) {}

    void Write(std::string_view text);
    // True once a write failed: what follows is dropped, and long work may stop.
    bool Failed() const { return FError != 0; }
    // Flushes the stream. Returns exitCode when everything arrived; otherwise says why on err in
    // one line and returns 1.
    int Finish(std::FILE* err, int exitCode);

private:
    std::FILE* FStream;
    int FError = 0;
};

// Text from the command line as it may appear in a one-line message: control characters, a line
// break among them, show as "?".
std::string OneLine(std::string_view text);

// "usage: korvane " and the command's usage, on err.
void PrintUsage(std::FILE* err, std::string_view usage);

} // namespace korvane::cli

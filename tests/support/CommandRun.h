#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace korvane::testing {

// What a headless command printed and returned, run in this process.
struct TCommandRun {
    int Code = 0;
    std::string Out;
    std::string Err;
};

// Everything written to the file so far.
std::string ReadAll(std::FILE* file);

// Runs the command with its output and errors going to temporary files, and reads them back.
TCommandRun RunCapturing(const std::function<int(std::FILE* out, std::FILE* err)>& command);

} // namespace korvane::testing

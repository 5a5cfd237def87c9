/*
 * Keeps a headless command's standard output from hiding a failed write, and formats the small
 * texts the commands share: one-line echoes of user input and the usage line.
 */
#include "app/cli/CommandOutput.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace korvane::cli {

namespace {

constexpr int kExitFailed = 1;

int LastErrorOr(int fallback) {
    // errno is cleared before each call, so zero here means the library gave no reason, and the
    // fallback is used.
    return errno != 0 ? errno : fallback;
}

} // namespace

void TCommandOutput::Write(std::string_view text) {
    if (FError != 0 || text.empty()) {
        return;
    }
    // Cleared so the errno read afterwards belongs to this fwrite alone.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), FStream) != text.size()) {
        FError = LastErrorOr(EIO);
    }
}

int TCommandOutput::Finish(std::FILE* err, int exitCode) {
    if (FError == 0) {
        errno = 0;
        // Buffered writes may fail only when flushed, so both the flush result and the stream's
        // error flag count.
        if (std::fflush(FStream) != 0 || std::ferror(FStream) != 0) {
            FError = LastErrorOr(EIO);
        }
    }
    if (FError == 0) {
        return exitCode;
    }
    std::fprintf(err, "korvane: cannot write the output: %s\n",
                 std::generic_category().message(FError).c_str());
    return kExitFailed;
}

std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }, '?');
    return line;
}

void PrintUsage(std::FILE* err, std::string_view usage) {
    std::fprintf(err, "usage: korvane %s\n", std::string(usage).c_str());
}

} // namespace korvane::cli

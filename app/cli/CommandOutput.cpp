#include "app/cli/CommandOutput.h"

#include <cerrno>
#include <system_error>

namespace korvane::cli {

namespace {

constexpr int kExitFailed = 1;

int LastErrorOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

} // namespace

void TCommandOutput::Write(std::string_view text) {
    if (FError != 0 || text.empty()) {
        return;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), FStream) != text.size()) {
        FError = LastErrorOr(EIO);
    }
}

int TCommandOutput::Finish(std::FILE* err, int exitCode) {
    if (FError == 0) {
        errno = 0;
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

} // namespace korvane::cli

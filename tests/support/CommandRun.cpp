/*
 * Captures a command's output within this process: RunCapturing hands the command two temporary
 * files, one for output and one for errors, then reads each back with ReadAll.
 */
#include "support/CommandRun.h"

#include <memory>

namespace korvane::testing {

std::string ReadAll(std::FILE* file) {
    // The command's writes leave the position at the end, so reading starts over from the
    // beginning.
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

TCommandRun RunCapturing(const std::function<int(std::FILE* out, std::FILE* err)>& command) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), std::fclose);
    TCommandRun run;
    run.Code = command(out.get(), err.get());
    run.Out = ReadAll(out.get());
    run.Err = ReadAll(err.get());
    return run;
}

} // namespace korvane::testing

#include "app/cli/DeleteCommand.h"

#include "platform/ItemIdentity.h"
#include "scan/DisplayText.h"
#include "scan/ItemDeleter.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace korvane::cli {

int RunDeleteCommand(TCommandArgs args) {
    return RunDeleteCommand(args, stdout, stderr);
}

int RunDeleteCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    if (args.empty() || args[0] != "--permanently" || args.size() < 2) {
        std::fputs("Usage: korvane delete --permanently PATH...\n"
                   "Deletes every file of each PATH for good; folders stay.\n",
                   err);
        return 2;
    }
    std::vector<TCollectedItem> items;
    for (const auto arg : args.subspan(1)) {
        const std::filesystem::path path(arg);
        items.push_back({path.native(), 0, false, platform::ReadItemIdentity(path)});
    }
    TItemDeleter deleter(std::move(items), TItemDeleter::TMissingItems::AreErrors);
    deleter.SetFailureHandler([err](const std::filesystem::path& path, const std::string& reason) {
        std::fprintf(err, "korvane: not deleted: %s: %s\n", DisplayText(path.native()).c_str(),
                     reason.c_str());
    });
    const auto counters = deleter.Run({});
    std::fprintf(out, "Total files: %lld\nDeleted successfully: %lld\nErrors: %lld\n",
                 static_cast<long long>(counters.Total), static_cast<long long>(counters.Success),
                 static_cast<long long>(counters.Errors));
    return counters.Errors == 0 ? 0 : 1;
}

} // namespace korvane::cli

#include "app/cli/DeleteCommand.h"

#include "app/cli/CommandOutput.h"
#include "platform/ItemIdentity.h"
#include "scan/DisplayText.h"
#include "scan/ItemDeleter.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace korvane::cli {

int RunDeleteCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    if (args.empty() || args[0] != "--permanently" || args.size() < 2) {
        PrintUsage(err, kDeleteUsage);
        return 2;
    }
    std::vector<TCollectedItem> items;
    for (const auto arg : args.subspan(1)) {
        const std::filesystem::path path(arg);
        items.push_back({path.native(), 0, false, platform::ReadItemIdentity(path)});
    }
    TItemDeleter deleter(std::move(items), TItemDeleter::TMissingItems::AreErrors);
    deleter.SetFailureHandler([err](const std::filesystem::path& path, const std::string& reason) {
        std::fprintf(err, "korvane: not deleted: %s: %s\n",
                     OneLine(DisplayText(path.native())).c_str(), reason.c_str());
    });
    const auto counters = deleter.Run({});
    TCommandOutput output(out);
    output.Write("Total files: " + std::to_string(counters.Total) +
                 "\nDeleted successfully: " + std::to_string(counters.Success) +
                 "\nErrors: " + std::to_string(counters.Errors) + "\n");
    return output.Finish(err, counters.Errors == 0 ? 0 : 1);
}

} // namespace korvane::cli

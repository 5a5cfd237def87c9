/*
 * Reports every file of a listing, at any depth, to the sink as failed, descending into each
 * listed subfolder and passing over entries with an empty name.
 */
#include "platform/ListedFolder.h"

namespace korvane::platform {

void CountAsFailed(const TListedFolder& folder, IDeletionSink& sink) {
    for (const auto& entry : folder.Entries) {
        if (entry.Name.empty()) {
            continue;
        }
        if (entry.Folder) {
            CountAsFailed(*entry.Folder, sink);
        } else {
            sink.FileTried(false);
        }
    }
}

} // namespace korvane::platform

#pragma once

#include "base/NativeString.h"
#include "duplicates/DuplicateFinder.h"

#include <vector>

namespace korvane {

// Which copy of each group the user keeps; the others are marked for removal.
enum class TKeepRule : std::uint8_t {
    Oldest,   // the copy changed longest ago
    Newest,   // the copy changed last
    InFolder, // a copy in the folder given or below it
};

// Marks of one search: for each group, for each copy, whether it is to go.
using TCopyMarks = std::vector<std::vector<bool>>;

// Marks every copy of each group but the one the rule keeps (on equal times, the first by path).
// A group without a copy in the folder is left unmarked: nothing of it goes.
TCopyMarks MarkCopies(const std::vector<TDuplicateGroup>& groups, TKeepRule rule,
                      const TNativeString& folder = {});

// Whether the marks leave at least one copy of every group: what the bin checks before it takes
// marked copies, since removing all copies of a file loses it.
bool KeepsACopyOfEach(const std::vector<TDuplicateGroup>& groups, const TCopyMarks& marks);

} // namespace korvane

#pragma once

#include "base/NativeString.h"

#include <cstdint>
#include <functional>
#include <map>

namespace korvane::platform {

// The counted files of one folder summed by type, on the walker that lists the folder: one
// look-up per file, and the folder's few types handed on together once it is listed.
class TFolderTypeSums {
public:
    // A counted file by its name.
    void Add(TNativeStringView name, std::int64_t bytes);
    // Calls visit(TNativeStringView extension, std::int64_t bytes, std::int64_t files) for each
    // type, its extension as FoldExtension leaves it, in the order of the extensions: the same
    // whichever walker listed the folder.
    template <typename TVisit>
    void ForEach(TVisit&& visit) const {
        for (const auto& [extension, sums] : FSums) {
            visit(TNativeStringView(extension), sums.Bytes, sums.Files);
        }
    }
    void Clear() { FSums.clear(); }

private:
    struct TSums {
        std::int64_t Bytes = 0;
        std::int64_t Files = 0;
    };

    std::map<TNativeString, TSums, std::less<>> FSums;
    // Where an extension is folded before its look-up, reused from file to file.
    TNativeString FKey;
};

} // namespace korvane::platform

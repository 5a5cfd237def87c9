#pragma once

#include "platform/ItemDeletion.h"

#include <functional>

namespace korvane::testing {

// Counts like the deletion does and lets a test act on the tree after the first file, when the
// collected folder has been listed completely.
class TRecordingSink final : public platform::IDeletionSink {
public:
    std::function<void()> AfterFirstFile;
    int Tried = 0;
    int Deleted = 0;

    void FileTried(bool deleted) override {
        ++Tried;
        Deleted += deleted ? 1 : 0;
        if (Tried == 1 && AfterFirstFile) {
            AfterFirstFile();
        }
    }
};

} // namespace korvane::testing

#pragma once

#include "platform/ItemDeletion.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

namespace korvane::testing {

// Counts like the deletion does, keeps every failure with its reason, and lets a test act on the
// tree after the first file, when the collected folder has been listed completely.
class TRecordingSink final : public platform::IDeletionSink {
public:
    std::function<void()> AfterFirstFile;
    int Tried = 0;
    int Deleted = 0;
    std::vector<std::pair<std::filesystem::path, std::error_code>> Failures;
    std::vector<std::pair<std::filesystem::path, std::error_code>> FoldersLeft;

    void FileDeleted() override {
        ++Deleted;
        Count();
    }

    void FileFailed(const std::filesystem::path& path, const std::error_code& reason) override {
        Failures.emplace_back(path, reason);
        Count();
    }

    void FolderLeft(const std::filesystem::path& path, const std::error_code& reason) override {
        FoldersLeft.emplace_back(path, reason);
    }

private:
    void Count() {
        ++Tried;
        if (Tried == 1 && AfterFirstFile) {
            AfterFirstFile();
        }
    }
};

} // namespace korvane::testing

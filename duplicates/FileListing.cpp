/*
 * Lists the regular files under a root for the duplicate search by walking the folder tree with a
 * sink. The sink keeps the current folder's path as text and appends each file that is long enough
 * to the list. The walk's outcome then sets the list's Stopped or RootNotEntered flag.
 */
#include "duplicates/FileListing.h"

#include "platform/FolderWalker.h"
#include "platform/RealPath.h"

#include <system_error>

namespace korvane {

namespace {

// Turns the walk's callbacks into absolute text paths; FFolder stays correct only while each
// FolderEntered is matched by one FolderLeft.
class TListingSink final : public platform::IFolderWalkSink {
public:
    TListingSink(const std::filesystem::path& root, std::int64_t minLength, TFileList& list)
        : FFolder(root.native()), FMinLength(minLength), FList(list) {
        // The separator is added unless the path already ends in one, as a root path like "/"
        // does, so names can be appended directly; the empty check keeps back() off an empty
        // string.
        if (FFolder.empty() || FFolder.back() != kSeparator) {
            FFolder += kSeparator;
        }
    }

    // Adds every count the walker reports; the first count is not used.
    void FilesListed(std::int64_t, std::int64_t filesSeen) override {
        FList.FilesSeen += filesSeen;
    }
    // Linked files carry nothing this listing keeps.
    void LinkedFileListed(const platform::TLinkedFile&) override {}
    void FolderEntered(TNativeStringView name) override {
        FFolder += name;
        FFolder += kSeparator;
    }
    // Drops the trailing separator, then cuts back to the one before it: "/a/b/" becomes "/a/b"
    // and then "/a/".
    void FolderLeft() override {
        FFolder.pop_back();
        FFolder.resize(FFolder.rfind(kSeparator) + 1);
    }

    void EntryListed(TNativeStringView name, const platform::TEntryStatus& status) override {
        // Only regular files of at least the least length are kept; the identity travels along for
        // the search to compare later.
        if (status.Kind == platform::TEntryKind::File && status.Length >= FMinLength) {
            FList.Files.push_back(
                TListedFile{FFolder + TNativeString(name), status.Length, status.Identity});
        }
    }

private:
    static constexpr TNativeChar kSeparator = std::filesystem::path::preferred_separator;

    // The current folder's path with a separator at its end.
    TNativeString FFolder;
    std::int64_t FMinLength;
    TFileList& FList;
};

} // namespace

TFileList ListFiles(const std::filesystem::path& root, std::int64_t minLength,
                    const std::atomic<bool>& stop) {
    TFileList list;
    std::error_code error;
    const auto absolute = platform::RealPath(root, error);
    // A failed RealPath or an empty root both count as a root not entered, and nothing is walked.
    if (error || root.empty()) {
        list.RootNotEntered = true;
        return list;
    }
    TListingSink sink(absolute, minLength, list);
    // Walks with default options, reporting single entries; each result maps to at most one flag,
    // and Finished sets none.
    switch (platform::WalkFolderTree(absolute, {}, stop, sink, platform::TWalkDetail::Entries)) {
    case platform::TWalkResult::Finished:
        break;
    case platform::TWalkResult::Stopped:
        list.Stopped = true;
        break;
    case platform::TWalkResult::RootNotEntered:
        list.RootNotEntered = true;
        break;
    }
    return list;
}

} // namespace korvane

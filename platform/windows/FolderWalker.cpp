#include "platform/FolderWalker.h"

#include "platform/FileSystemRedirection.h"
#include "platform/windows/WinPath.h"

#include <vector>
#include <windows.h>

namespace korvane::platform {

namespace {

bool IsRealFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// A folder on the walk's own stack: the recursion depth of a tree is bounded only by the 32,767
// characters of a long path, too deep for a thread's stack.
struct TFrame {
    std::wstring Path; // long form, without a trailing delimiter except at a drive root
    std::vector<std::wstring> Subfolders;
    std::size_t NextSubfolder = 0;
};

std::wstring Child(const std::wstring& folder, const std::wstring& name) {
    return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

// Lists the folder: reports its regular files to the sink and keeps its real subfolders. Links
// (reparse points) are neither counted nor entered; on Windows a mounted volume is one as well.
void ListFolder(TFrame& frame, std::int64_t fileSizeLimit, IFolderWalkSink& sink) {
    std::int64_t countedBytes = 0;
    std::int64_t filesSeen = 0;
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileExW(Child(frame.Path, L"*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const DWORD attributes = data.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                continue;
            }
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                ++filesSeen;
                const auto size = static_cast<std::int64_t>(
                    static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
                if (size > fileSizeLimit) {
                    countedBytes += size;
                }
                continue;
            }
            const std::wstring_view name = data.cFileName;
            if (name != L"." && name != L"..") {
                frame.Subfolders.emplace_back(name);
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    sink.FilesListed(countedBytes, filesSeen);
}

} // namespace

TWalkResult WalkFolderTree(const std::filesystem::path& root, std::int64_t fileSizeLimit,
                           const std::atomic<bool>& stop, IFolderWalkSink& sink) {
    const TRedirectionGuard redirection;
    std::wstring rootPath = win::LongPath(root);
    while (rootPath.ends_with(L'\\') && !rootPath.ends_with(L":\\")) {
        rootPath.pop_back();
    }
    if (rootPath.ends_with(L':')) {
        rootPath += L'\\';
    }
    if (!IsRealFolder(GetFileAttributesW(rootPath.c_str()))) {
        return TWalkResult::RootNotEntered;
    }
    const auto stopRequested = [&stop] { return stop.load(std::memory_order_relaxed); };
    if (stopRequested()) {
        return TWalkResult::Stopped;
    }
    std::vector<TFrame> frames;
    frames.push_back(TFrame{rootPath, {}, 0});
    ListFolder(frames.back(), fileSizeLimit, sink);

    while (!frames.empty()) {
        if (stopRequested()) {
            return TWalkResult::Stopped;
        }
        TFrame& frame = frames.back();
        if (frame.NextSubfolder == frame.Subfolders.size()) {
            frames.pop_back();
            if (!frames.empty()) {
                sink.FolderLeft();
            }
            continue;
        }
        const std::wstring& name = frame.Subfolders[frame.NextSubfolder++];
        auto path = Child(frame.Path, name);
        // Swapped for a link or removed since the listing: not entered.
        if (!IsRealFolder(GetFileAttributesW(path.c_str()))) {
            continue;
        }
        sink.FolderEntered(name);
        frames.push_back(TFrame{std::move(path), {}, 0});
        if (stopRequested()) {
            return TWalkResult::Stopped;
        }
        ListFolder(frames.back(), fileSizeLimit, sink);
    }
    return TWalkResult::Finished;
}

} // namespace korvane::platform

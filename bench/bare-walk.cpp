// The floor a scan of the benchmark tree can reach on this storage: THREADS threads list folders
// with getdents64 and read file sizes with fstatat, in no order, and build nothing. It prints the
// bytes of the regular files below FOLDER, on FOLDER's file system, links not followed.
//
// Usage: bare-walk THREADS FOLDER
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Guards gFolders and gBusy; gWake wakes threads that wait for folders.
std::mutex gMutex;
std::condition_variable gWake;
std::vector<std::string> gFolders;
// Threads listing a folder right now; while any is busy, an empty gFolders does not mean the walk
// is done.
std::size_t gBusy = 0;
// FOLDER's device; ListFolder skips folders on any other, such as mount points below it.
dev_t gDevice = 0;
// Added with relaxed order; main reads it after every join, which orders the adds before the read.
std::atomic<std::int64_t> gBytes{0};

void ListFolder(const std::string& path, std::vector<std::string>& found) {
    // O_NOFOLLOW rejects a folder that became a link after its parent was listed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_dev != gDevice) {
        ::close(fd);
        return;
    }
    std::int64_t bytes = 0;
    // dirent64 records hold 64-bit fields, hence the alignment.
    alignas(8) char buffer[64 * 1024];
    for (;;) {
        // Returns 0 at the end and -1 on error; either ends the listing, keeping what was counted.
        const ssize_t length = ::getdents64(fd, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            if (entry->d_type == DT_DIR) {
                found.push_back(path + "/" + name);
            } else if (entry->d_type == DT_REG &&
                       ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISREG(status.st_mode)) {
                bytes += status.st_size;
            }
        }
    }
    ::close(fd);
    // One atomic add per folder rather than per file.
    gBytes.fetch_add(bytes, std::memory_order_relaxed);
}

void Work() {
    std::vector<std::string> found;
    std::unique_lock lock(gMutex);
    for (;;) {
        // Wakes for work or for the end, which is no folders left and no thread busy.
        gWake.wait(lock, [] { return !gFolders.empty() || gBusy == 0; });
        if (gFolders.empty()) {
            return;
        }
        std::string path = std::move(gFolders.back());
        gFolders.pop_back();
        // Counted busy before unlocking, so idle threads keep waiting while this folder may still
        // yield more.
        ++gBusy;
        lock.unlock();
        found.clear();
        ListFolder(path, found);
        lock.lock();
        --gBusy;
        for (auto& folder : found) {
            gFolders.push_back(std::move(folder));
            gWake.notify_one();
        }
        if (gBusy == 0 && gFolders.empty()) {
            // Wakes every waiting thread so that each sees the end and returns.
            gWake.notify_all();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare-walk THREADS FOLDER\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    struct stat status {};
    // A non-numeric count reads as 0 and is rejected; lstat also rejects FOLDER when it is a link.
    if (threads < 1 || ::lstat(argv[2], &status) != 0 || !S_ISDIR(status.st_mode)) {
        std::fprintf(stderr, "bare-walk: need a thread count and a folder\n");
        return 2;
    }
    gDevice = status.st_dev;
    gFolders.emplace_back(argv[2]);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back(Work);
    }
    for (auto& thread : pool) {
        thread.join();
    }
    std::printf("%lld\n", static_cast<long long>(gBytes.load()));
    return 0;
}

/*
 * Keeps one file open for appending under an exclusive advisory lock. Open creates the file or
 * opens an existing one, refuses anything that is not a regular file or is already locked, and
 * leaves the offset at the end. Append and Size then work on that descriptor until Close or the
 * destructor releases it, which also drops the lock.
 */
#include "platform/LockedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

int Descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

} // namespace

TLockedFile::~TLockedFile() {
    Close();
}

TLockedFile::TOpenResult TLockedFile::Open(const std::filesystem::path& path) {
    Close();
    auto result = TOpenResult::Created;
    // Opening a pipe for writing waits for a reader, perhaps for ever; without blocking it fails
    // at once when there is none, and the type check below refuses it when there is.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // O_EXCL tells a new file from an existing one: on EEXIST the second open drops O_CREAT and
    // the result becomes Opened.
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) {
        result = TOpenResult::Opened;
        fd = ::open(path.c_str(), flags);
    }
    if (fd < 0) {
        return TOpenResult::Failed;
    }
    struct stat info {};
    const int status = ::fcntl(fd, F_GETFL);
    // Every check runs before FHandle is set, so any failure closes the descriptor and leaves the
    // object closed; LOCK_NB makes a file already locked elsewhere fail at once instead of
    // waiting.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return TOpenResult::Failed;
    }
    FHandle = fd;
    return result;
}

std::int64_t TLockedFile::Size() const {
    struct stat info {};
    if (!IsOpen() || ::fstat(Descriptor(FHandle), &info) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

std::size_t TLockedFile::Append(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    // Loops until every byte is written, retrying EINTR; a zero or failed write stops it, so a
    // result below size reports how much actually reached the file.
    while (IsOpen() && written < size) {
        const auto done = ::write(Descriptor(FHandle), bytes + written, size - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            break;
        }
        written += static_cast<std::size_t>(done);
    }
    return written;
}

void TLockedFile::Close() {
    if (IsOpen()) {
        ::close(Descriptor(FHandle));
        FHandle = kNoHandle;
    }
}

} // namespace korvane::platform

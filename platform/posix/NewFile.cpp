#include "platform/NewFile.h"

#include "platform/posix/OwnedFd.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane::platform {

namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kReadBackPiece = 64 * 1024;

using posix::LastError;

int CreateExclusive(const std::filesystem::path& path) {
    for (;;) {
        // The mode is the one a new file of the user's gets; the umask applies.
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

} // namespace

TNewFile::~TNewFile() {
    Discard();
}

TNewFile::TNewFile(TNewFile&& other) noexcept
    : FPath(std::move(other.FPath)), FFd(std::exchange(other.FFd, -1)) {}

TNewFile& TNewFile::operator=(TNewFile&& other) noexcept {
    if (this != &other) {
        Discard();
        FPath = std::move(other.FPath);
        FFd = std::exchange(other.FFd, -1);
    }
    return *this;
}

void TNewFile::Discard() {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
        ::unlink(FPath.c_str());
    }
}

bool TNewFile::IsOpen() const {
    return FFd >= 0;
}

TNewFile TNewFile::CreateReplacing(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // unlink never follows a link and never removes a folder; a folder left there makes the
    // exclusive creation fail.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) {
        error = LastError();
        return {};
    }
    TNewFile file;
    file.FFd = CreateExclusive(path);
    if (file.FFd < 0) {
        error = LastError();
        return {};
    }
    file.FPath = path;
    return file;
}

TNewFile TNewFile::CreateBeside(const std::filesystem::path& target, std::error_code& error) {
    error.clear();
    const auto stem = "." + target.filename().string() + "." + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        auto path = target.parent_path() / (stem + std::to_string(attempt) + ".part");
        TNewFile file;
        file.FFd = CreateExclusive(path);
        if (file.FFd >= 0) {
            file.FPath = std::move(path);
            // The file it replaces keeps who may read and write it.
            struct stat replaced {};
            if (::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
                ::fchmod(file.FFd, replaced.st_mode & 0777) != 0) {
                error = LastError();
                return {};
            }
            return file;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    error = LastError();
    return {};
}

void TNewFile::Write(std::string_view data, std::error_code& error) {
    error.clear();
    while (!data.empty()) {
        const auto done = ::write(FFd, data.data(), data.size());
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = LastError();
            return;
        }
        data.remove_prefix(static_cast<std::size_t>(done));
    }
}

void TNewFile::ReadBack(const std::function<void(std::string_view piece)>& piece,
                        std::error_code& error) {
    error.clear();
    std::array<char, kReadBackPiece> buffer{};
    off_t offset = 0;
    for (;;) {
        const auto done = ::pread(FFd, buffer.data(), buffer.size(), offset);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = LastError();
            return;
        }
        if (done == 0) {
            return;
        }
        piece(std::string_view(buffer.data(), static_cast<std::size_t>(done)));
        offset += done;
    }
}

void TNewFile::MoveTo(const std::filesystem::path& target, std::error_code& error) {
    error.clear();
    struct stat written {};
    struct stat named {};
    if (::fsync(FFd) != 0 || ::fstat(FFd, &written) != 0) {
        error = LastError();
        return;
    }
    if (::lstat(FPath.c_str(), &named) != 0) {
        error = LastError();
        return;
    }
    if (named.st_dev != written.st_dev || named.st_ino != written.st_ino) {
        // Another file took the name: it is not the one written, and stays where it is.
        ::close(std::exchange(FFd, -1));
        error = std::make_error_code(std::errc::file_exists);
        return;
    }
    if (::rename(FPath.c_str(), target.c_str()) != 0) {
        error = LastError();
        return;
    }
    ::close(std::exchange(FFd, -1));
}

std::FILE* OpenSpecialFileForWriting(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a reader that may never come; with it, a FIFO
    // without a reader fails at once (ENXIO).
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            error = LastError();
        }
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = LastError();
        ::close(fd);
        return nullptr;
    }
    if (S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The reader is there: from now on writes wait for it, as they would on a terminal.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = LastError();
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        error = LastError();
        ::close(fd);
    }
    return stream;
}

} // namespace korvane::platform

#include "platform/Drives.h"

#include "platform/posix/FileSystemLabel.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/VolumeSpace.h"

#include <chrono>
#include <future>
#include <memory>
#include <sys/statvfs.h>
#include <thread>

namespace korvane::platform {

namespace {

bool ReadSpace(const std::string& mountPoint, std::int64_t& total, std::int64_t& free) {
    struct statvfs facts {};
    if (statvfs(mountPoint.c_str(), &facts) != 0) {
        return false;
    }
    const auto space = SpaceForCaller({facts.f_frsize != 0 ? facts.f_frsize : facts.f_bsize,
                                       facts.f_blocks, facts.f_bfree, facts.f_bavail});
    total = space.Total;
    free = space.Free;
    return true;
}

// A share whose server stopped answering blocks statvfs for as long as the kernel keeps trying,
// often for minutes. Such a share is asked on a thread of its own and left out of the list when
// it does not answer in time; the thread ends whenever the kernel gives up.
constexpr auto kShareAnswerTime = std::chrono::seconds(2);

bool ReadShareSpace(const std::string& mountPoint, std::int64_t& total, std::int64_t& free) {
    struct TAnswer {
        bool Read = false;
        std::int64_t Total = 0;
        std::int64_t Free = 0;
    };
    auto promise = std::make_shared<std::promise<TAnswer>>();
    auto answer = promise->get_future();
    std::thread([mountPoint, promise] {
        TAnswer result;
        result.Read = ReadSpace(mountPoint, result.Total, result.Free);
        promise->set_value(result);
    }).detach();
    if (answer.wait_for(kShareAnswerTime) != std::future_status::ready) {
        return false;
    }
    const auto result = answer.get();
    total = result.Total;
    free = result.Free;
    return result.Read;
}

std::optional<TDriveFacts> DescribeVolume(const TMountedVolume& volume) {
    TDriveFacts facts;
    const bool read = volume.Kind == TDriveKind::Network
                          ? ReadShareSpace(volume.MountPoint, facts.TotalBytes, facts.FreeBytes)
                          : ReadSpace(volume.MountPoint, facts.TotalBytes, facts.FreeBytes);
    if (!read || facts.TotalBytes <= 0) {
        return std::nullopt;
    }
    facts.Root = volume.MountPoint;
    facts.MountPoint = volume.MountPoint;
    facts.Kind = volume.Kind;
    facts.SSD = volume.Kind == TDriveKind::Fixed && volume.SSD;
    auto label = volume.Label;
    // Without udev's database (containers, minimal systems) a local file system is asked itself,
    // then the by-label links are looked at; a share is never asked, as it may not answer.
    if (label.empty() && !volume.DeviceName.empty()) {
        label = ReadFileSystemLabel(volume.MountPoint);
        if (label.empty()) {
            label = LinkedLabel("/", volume.DeviceName);
        }
    }
    if (!label.empty()) {
        facts.Label = std::move(label);
    }
    facts.Vendor = volume.Vendor;
    facts.Product = volume.Product;
    return facts;
}

} // namespace

std::vector<TDriveFacts> ListDrives() {
    std::vector<TDriveFacts> drives;
    for (const auto& volume : ReadMountedVolumes("/")) {
        if (auto facts = DescribeVolume(volume)) {
            drives.push_back(std::move(*facts));
        }
    }
    return drives;
}

std::optional<TDriveFacts> FindDriveOfPath(const std::filesystem::path& path) {
    std::error_code error;
    auto real = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) {
        real = path;
    }
    TMountedVolume volume;
    if (!FindVolumeOfPath("/", real, volume)) {
        return std::nullopt;
    }
    return DescribeVolume(volume);
}

} // namespace korvane::platform

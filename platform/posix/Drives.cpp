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

std::optional<TVolumeSpace> ReadSpace(const std::string& mountPoint) {
    struct statvfs facts {};
    if (statvfs(mountPoint.c_str(), &facts) != 0) {
        return std::nullopt;
    }
    return SpaceFromBlocks({facts.f_frsize != 0 ? facts.f_frsize : facts.f_bsize, facts.f_blocks,
                            facts.f_bfree, facts.f_bavail});
}

// A share whose server stopped answering blocks statvfs for as long as the kernel keeps trying,
// often for minutes. Such a share is asked on a thread of its own and left out of the list when
// it does not answer in time; the thread ends whenever the kernel gives up.
constexpr auto kShareAnswerTime = std::chrono::seconds(2);

std::optional<TVolumeSpace> ReadShareSpace(const std::string& mountPoint) {
    auto promise = std::make_shared<std::promise<std::optional<TVolumeSpace>>>();
    auto answer = promise->get_future();
    std::thread([mountPoint, promise] { promise->set_value(ReadSpace(mountPoint)); }).detach();
    if (answer.wait_for(kShareAnswerTime) != std::future_status::ready) {
        return std::nullopt;
    }
    return answer.get();
}

std::optional<TDriveFacts> DescribeVolume(const TMountedVolume& volume) {
    const auto space = volume.Kind == TDriveKind::Network ? ReadShareSpace(volume.MountPoint)
                                                          : ReadSpace(volume.MountPoint);
    if (!space || space->Total <= 0) {
        return std::nullopt;
    }
    TDriveFacts facts;
    facts.TotalBytes = space->Total;
    facts.UsedBytes = space->Used;
    facts.FreeBytes = space->Free;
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

#include "platform/Drives.h"

#include "system/DriveStatus.h"
#include "system/MountTable.h"

#include <chrono>
#include <future>
#include <memory>
#include <sys/statvfs.h>
#include <thread>

namespace korvane {

namespace {

// Total and free bytes from the volume's own block counts: f_bfree, not the caller's share.
bool ReadSpace(const std::string& mountPoint, std::int64_t& total, std::int64_t& free) {
    struct statvfs facts {};
    if (statvfs(mountPoint.c_str(), &facts) != 0) {
        return false;
    }
    const auto unit =
        static_cast<std::int64_t>(facts.f_frsize != 0 ? facts.f_frsize : facts.f_bsize);
    total = static_cast<std::int64_t>(facts.f_blocks) * unit;
    free = static_cast<std::int64_t>(facts.f_bfree) * unit;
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

bool DescribeVolume(const TMountedVolume& volume, TDriveInfo& info) {
    TDriveInfo work;
    const bool read = volume.Kind == TDriveKind::Network
                          ? ReadShareSpace(volume.MountPoint, work.TotalSpace, work.FreeSpace)
                          : ReadSpace(volume.MountPoint, work.TotalSpace, work.FreeSpace);
    if (!read || work.TotalSpace <= 0) {
        return false;
    }
    work.Path = volume.MountPoint;
    work.SSD = volume.Kind == TDriveKind::Fixed && volume.SSD;
    work.Details = std::string(DriveKindText(volume.Kind, work.SSD));
    work.Model = volume.Model;
    work.IconName = std::string(DriveIconName(volume.Kind, volume.SSD));
    work.Caption = "(" + volume.MountPoint + ")";
    if (!volume.Label.empty()) {
        work.Caption = volume.Label + " " + work.Caption;
    }
    if (volume.Kind == TDriveKind::Removable || volume.Kind == TDriveKind::Fixed) {
        work.Status = GetDriveStatus(work.Path);
    }
    info = std::move(work);
    return true;
}

} // namespace

std::vector<TDriveInfo> GetDriveList() {
    std::vector<TDriveInfo> drives;
    for (const auto& volume : ReadMountedVolumes("/")) {
        TDriveInfo info;
        if (DescribeVolume(volume, info)) {
            drives.push_back(std::move(info));
        }
    }
    return drives;
}

void GetDriveInfo(const std::filesystem::path& path, TDriveInfo& info) {
    ClearDriveInfo(info);
    std::error_code error;
    auto real = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) {
        real = path;
    }
    TMountedVolume volume;
    if (FindVolumeOfPath("/", real, volume)) {
        DescribeVolume(volume, info);
    }
}

} // namespace korvane

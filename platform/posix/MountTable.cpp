#include "platform/posix/MountTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace korvane::platform {

namespace {

// Shares a kernel or a FUSE helper reaches over the network; "fuse.sshfs" is checked by its
// subtype.
constexpr std::array kNetworkTypes{
    std::string_view{"nfs"},       std::string_view{"nfs4"},    std::string_view{"cifs"},
    std::string_view{"smb3"},      std::string_view{"smbfs"},   std::string_view{"ncpfs"},
    std::string_view{"afs"},       std::string_view{"ceph"},    std::string_view{"9p"},
    std::string_view{"virtiofs"},  std::string_view{"davfs"},   std::string_view{"sshfs"},
    std::string_view{"rclone"},    std::string_view{"s3fs"},    std::string_view{"glusterfs"},
    std::string_view{"curlftpfs"}, std::string_view{"gcsfuse"}, std::string_view{"drvfs"},
};

// Read-only images and layers: snaps, live media and container layers are not user storage.
constexpr std::array kLayerTypes{std::string_view{"squashfs"}, std::string_view{"overlay"},
                                 std::string_view{"erofs"}, std::string_view{"iso9660"},
                                 std::string_view{"udf"}};

// Where the system keeps its own RAM file systems.
constexpr std::array kSystemRoots{std::string_view{"/dev"}, std::string_view{"/run"},
                                  std::string_view{"/sys"}, std::string_view{"/proc"}};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsNetworkType(std::string_view type) {
    if (type.starts_with("fuse.")) {
        type.remove_prefix(5);
    }
    return Contains(kNetworkTypes, type);
}

bool IsUnder(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// The folders above a mount point, nearest first: "/a/b" gives "/a" and "/".
std::vector<std::string_view> FoldersAbove(std::string_view mountPoint) {
    std::vector<std::string_view> folders;
    while (mountPoint.size() > 1) {
        const auto slash = mountPoint.rfind('/');
        mountPoint = mountPoint.substr(0, slash == 0 ? 1 : slash);
        folders.push_back(mountPoint);
    }
    return folders;
}

// Which mounts a path can reach, from the mount tree that the ids and parent ids of the lines
// describe. A mount is covered by one mounted on top of it at the same point: it is not
// listed, and neither is anything mounted inside it, but what is on top is. A mount is obscured,
// with everything inside it, by a later mount on the same point of the same parent, or by a mount
// of the same parent on a folder above it (mounted after it, or it would sit on that one). The
// order of the lines alone cannot tell this: /dev, /proc, /sys and /run, moved over from the
// initial RAM disk, come before the root they sit on.
std::vector<bool> VisibleMounts(const std::vector<TMountEntry>& mounts) {
    constexpr auto kNone = static_cast<std::size_t>(-1);
    const auto count = mounts.size();
    std::map<std::string_view, std::size_t> byId;
    std::map<std::pair<std::string_view, std::string_view>, std::vector<std::size_t>> byPlace;
    for (std::size_t i = 0; i < count; ++i) {
        byId.emplace(mounts[i].Id, i);
        byPlace[{mounts[i].ParentId, mounts[i].MountPoint}].push_back(i);
    }
    // The root of the tree names a parent outside the table, or itself.
    std::vector<std::size_t> parents(count, kNone);
    for (std::size_t i = 0; i < count; ++i) {
        const auto parent = byId.find(mounts[i].ParentId);
        if (parent != byId.end() && parent->second != i) {
            parents[i] = parent->second;
        }
    }
    const auto anyAt = [&](std::string_view parentId, std::string_view point, auto&& hides) {
        const auto it = byPlace.find({parentId, point});
        return it != byPlace.end() && std::any_of(it->second.begin(), it->second.end(), hides);
    };
    std::vector<bool> covered(count, false);
    std::vector<bool> obscured(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& mount = mounts[i];
        covered[i] = anyAt(mount.Id, mount.MountPoint, [i](std::size_t j) { return j != i; });
        const auto parent = parents[i];
        if (parent == kNone) {
            continue;
        }
        obscured[i] = anyAt(mount.ParentId, mount.MountPoint,
                            [i, parent](std::size_t j) { return j > i && j != parent; });
        for (const auto folder : FoldersAbove(mount.MountPoint)) {
            obscured[i] = obscured[i] || anyAt(mount.ParentId, folder,
                                               [parent](std::size_t j) { return j != parent; });
        }
    }
    // Whether a path reaches each mount, decided once per mount from its parent's answer. A broken
    // table may name parents in a loop; the walk up ends where it meets its own trail.
    enum class TState : unsigned char { Unknown, OnTrail, Reached, Unreached };
    std::vector<TState> states(count, TState::Unknown);
    std::vector<std::size_t> trail;
    for (std::size_t i = 0; i < count; ++i) {
        trail.clear();
        for (auto at = i; at != kNone && states[at] == TState::Unknown; at = parents[at]) {
            states[at] = TState::OnTrail;
            trail.push_back(at);
        }
        for (auto it = trail.rbegin(); it != trail.rend(); ++it) {
            const auto at = *it;
            const auto parent = parents[at];
            bool reached = !obscured[at];
            if (parent != kNone && states[parent] != TState::OnTrail) {
                const bool onTop = mounts[at].MountPoint == mounts[parent].MountPoint;
                reached =
                    reached && states[parent] == TState::Reached && (onTop || !covered[parent]);
            }
            states[at] = reached ? TState::Reached : TState::Unreached;
        }
    }
    std::vector<bool> visible(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        visible[i] = states[i] == TState::Reached && !covered[i];
    }
    return visible;
}

std::string Unescape(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                text += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                                          (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// Undoes udev's "\x20" escapes of labels.
std::string UnescapeHex(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            result += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 3;
            continue;
        }
        result += text[i];
    }
    return result;
}

std::string ReadText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return text;
}

// The value of a sysfs file, without the padding and the line end around it.
std::string ReadField(const fs::path& file) {
    const auto text = ReadText(file);
    const auto isPadding = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), isPadding);
    const auto last =
        std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), isPadding).base();
    return std::string(first, last);
}

struct TBlockDevice {
    std::string Name;
    std::string Disk; // the whole disk: itself, or the disk that holds the partition
    fs::path Folder;
};

// The block devices of the system by "major:minor" and by kernel name. Partitions sit inside
// their disk's folder in /sys/block.
class TBlockDevices {
public:
    explicit TBlockDevices(const fs::path& root) : FRoot(root) {
        std::error_code error;
        for (const auto& disk : fs::directory_iterator(root / "sys/block", error)) {
            const auto diskName = disk.path().filename().string();
            Add(diskName, diskName, disk.path());
            for (const auto& child : fs::directory_iterator(disk.path(), error)) {
                if (fs::exists(child.path() / "partition", error)) {
                    Add(child.path().filename().string(), diskName, child.path());
                }
            }
        }
    }

    const TBlockDevice* ByNumber(const std::string& device) const {
        const auto it = FByNumber.find(device);
        return it == FByNumber.end() ? nullptr : Find(it->second);
    }

    const TBlockDevice* Find(const std::string& name) const {
        const auto it = FByName.find(name);
        return it == FByName.end() ? nullptr : &it->second;
    }

    // "/dev/sda1", "/dev/mapper/vg-home" or "/dev/dm-0" to its device.
    const TBlockDevice* BySource(std::string_view source) const {
        if (source.starts_with("/dev/mapper/")) {
            const auto mapped = source.substr(12);
            for (const auto& [name, device] : FByName) {
                if (ReadField(device.Folder / "dm/name") == mapped) {
                    return &device;
                }
            }
            return nullptr;
        }
        if (!source.starts_with("/dev/")) {
            return nullptr;
        }
        return Find(std::string(fs::path(source).filename().string()));
    }

    // The whole disks under a device: through device-mapper and RAID members down to the disks.
    void CollectDisks(const std::string& disk, std::vector<std::string>& disks) const {
        std::set<std::string> visited;
        CollectDisks(disk, disks, visited);
    }

    std::string UdevProperty(const std::string& device, std::string_view key) const {
        std::istringstream lines(ReadText(FRoot / "run/udev/data" / ("b" + device)));
        const std::string prefix = "E:" + std::string(key) + "=";
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(prefix)) {
                return line.substr(prefix.size());
            }
        }
        return {};
    }

    std::string Number(const TBlockDevice& device) const {
        return ReadField(device.Folder / "dev");
    }

    bool IsRemovable(const std::string& disk) const {
        const auto* device = Find(disk);
        if (device == nullptr) {
            return false;
        }
        if (ReadField(device->Folder / "removable") == "1" ||
            UdevProperty(Number(*device), "ID_BUS") == "usb") {
            return true;
        }
        std::error_code error;
        const auto real = fs::canonical(device->Folder, error).string();
        return !error && real.find("/usb") != std::string::npos;
    }

    bool IsRotational(const std::string& disk) const {
        const auto* device = Find(disk);
        return device == nullptr || ReadField(device->Folder / "queue/rotational") != "0";
    }

    // The ATA vendor is a placeholder of the SCSI translation and a disk without a model file
    // (virtio) names only its bus id: neither is part of the disk's model.
    void ReadModel(const std::string& disk, std::string& vendor, std::string& product) const {
        const auto* device = Find(disk);
        if (device == nullptr) {
            return;
        }
        product = ReadField(device->Folder / "device/model");
        if (product.empty()) {
            return;
        }
        vendor = ReadField(device->Folder / "device/vendor");
        if (vendor == "ATA" || vendor.starts_with("0x")) {
            vendor.clear();
        }
    }

private:
    // Each device is visited once: members shared by several devices, or linked in a cycle by a
    // broken or hostile sysfs, would otherwise be walked again on every path that reaches them.
    void CollectDisks(const std::string& disk, std::vector<std::string>& disks,
                      std::set<std::string>& visited) const {
        const auto* device = Find(disk);
        if (device == nullptr || !visited.insert(disk).second) {
            return;
        }
        std::error_code error;
        bool hasMembers = false;
        for (const auto& member : fs::directory_iterator(device->Folder / "slaves", error)) {
            const auto* part = Find(member.path().filename().string());
            if (part != nullptr) {
                hasMembers = true;
                CollectDisks(part->Disk, disks, visited);
            }
        }
        if (!hasMembers) {
            disks.push_back(disk);
        }
    }

    void Add(const std::string& name, const std::string& disk, const fs::path& folder) {
        FByName[name] = TBlockDevice{name, disk, folder};
        const auto number = ReadField(folder / "dev");
        if (!number.empty()) {
            FByNumber[number] = name;
        }
    }

    fs::path FRoot;
    std::map<std::string, TBlockDevice> FByName;
    std::map<std::string, std::string> FByNumber;
};

// What makes one entry per file system: the device number, except for ZFS, whose datasets each
// get a number of their own but share their pool's space.
std::string FileSystemKey(const TMountEntry& mount) {
    if (mount.FsType == "zfs") {
        return "zfs:" + mount.Source.substr(0, mount.Source.find('/'));
    }
    return mount.Device;
}

bool IsOptical(const std::string& disk) {
    return disk.starts_with("sr");
}

bool IsRamBacked(const std::string& disk) {
    return disk.starts_with("zram") || (disk.starts_with("ram") && disk.size() > 3);
}

bool ClassifyMount(const TMountEntry& mount, const TBlockDevices& devices, TMountedVolume& volume) {
    volume = TMountedVolume{};
    volume.MountPoint = mount.MountPoint;
    volume.Device = FileSystemKey(mount);
    volume.FsType = mount.FsType;
    if (mount.FsType == "zfs") {
        volume.Kind = TDriveKind::Fixed;
        return true;
    }
    if (IsNetworkType(mount.FsType)) {
        volume.Kind = TDriveKind::Network;
        return true;
    }
    if (mount.FsType == "tmpfs" || mount.FsType == "ramfs") {
        // A read-only RAM file system holds nothing: it masks a folder.
        const bool system = std::any_of(kSystemRoots.begin(), kSystemRoots.end(), [&](auto folder) {
            return IsUnder(mount.MountPoint, folder);
        });
        volume.Kind = TDriveKind::RamDisk;
        return !system && !mount.ReadOnly;
    }
    if (Contains(kLayerTypes, mount.FsType)) {
        return false;
    }
    const auto* device = devices.ByNumber(mount.Device);
    if (device == nullptr) {
        device = devices.BySource(mount.Source);
    }
    if (device == nullptr || IsOptical(device->Disk)) {
        return false;
    }
    devices.CollectDisks(device->Disk, volume.Disks);
    std::sort(volume.Disks.begin(), volume.Disks.end());
    const auto& disks = volume.Disks;
    if (!disks.empty() && std::all_of(disks.begin(), disks.end(), IsRamBacked)) {
        volume.Kind = TDriveKind::RamDisk;
    } else if (std::any_of(disks.begin(), disks.end(),
                           [&](const std::string& disk) { return devices.IsRemovable(disk); })) {
        volume.Kind = TDriveKind::Removable;
    } else {
        volume.Kind = TDriveKind::Fixed;
        volume.SSD = !disks.empty() &&
                     std::none_of(disks.begin(), disks.end(), [&](const std::string& disk) {
                         return devices.IsRotational(disk);
                     });
    }
    if (!disks.empty()) {
        devices.ReadModel(disks.front(), volume.Vendor, volume.Product);
    }
    volume.DeviceName = device->Name;
    const auto number = devices.Number(*device);
    auto label = devices.UdevProperty(number, "ID_FS_LABEL_ENC");
    volume.Label = label.empty() ? devices.UdevProperty(number, "ID_FS_LABEL") : UnescapeHex(label);
    return true;
}

// Prefers a mount of the file system's own root over a bind mount of one of its folders, then
// the shorter mount point.
bool BetterMount(const TMountEntry& candidate, const TMountEntry& current) {
    const bool candidateWhole = candidate.Root == "/";
    const bool currentWhole = current.Root == "/";
    if (candidateWhole != currentWhole) {
        return candidateWhole;
    }
    if (candidate.MountPoint.size() != current.MountPoint.size()) {
        return candidate.MountPoint.size() < current.MountPoint.size();
    }
    return candidate.MountPoint < current.MountPoint;
}

std::vector<TMountEntry> ReadMountTable(const fs::path& root) {
    return ParseMountInfo(ReadText(root / "proc/self/mountinfo"));
}

std::vector<TMountedVolume> ClassifyMounts(const fs::path& root,
                                           const std::vector<TMountEntry>& mounts) {
    const TBlockDevices devices(root);
    const auto visible = VisibleMounts(mounts);
    std::map<std::string, const TMountEntry*> byDevice;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        if (!visible[i]) {
            continue;
        }
        const auto& mount = mounts[i];
        auto& best = byDevice[FileSystemKey(mount)];
        if (best == nullptr || BetterMount(mount, *best)) {
            best = &mount;
        }
    }
    std::vector<TMountedVolume> volumes;
    for (const auto& [device, mount] : byDevice) {
        TMountedVolume volume;
        if (ClassifyMount(*mount, devices, volume)) {
            volumes.push_back(std::move(volume));
        }
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const auto& a, const auto& b) { return a.MountPoint < b.MountPoint; });
    return volumes;
}

} // namespace

std::vector<TMountEntry> ParseMountInfo(std::string_view text) {
    std::vector<TMountEntry> mounts;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(words),
                                        std::istream_iterator<std::string>()};
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        if (separator == fields.end() || std::distance(fields.begin(), separator) < 6 ||
            std::distance(separator, fields.end()) < 3) {
            continue;
        }
        TMountEntry mount;
        mount.Id = fields[0];
        mount.ParentId = fields[1];
        mount.Device = fields[2];
        mount.Root = Unescape(fields[3]);
        mount.MountPoint = Unescape(fields[4]);
        std::istringstream options(fields[5]);
        for (std::string option; std::getline(options, option, ',');) {
            mount.ReadOnly = mount.ReadOnly || option == "ro";
        }
        mount.FsType = *(separator + 1);
        mount.Source = Unescape(*(separator + 2));
        if (!mount.MountPoint.starts_with('/')) {
            continue;
        }
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

const TMountEntry* FindHoldingMount(const std::vector<TMountEntry>& mounts, const fs::path& path) {
    const auto text = path.lexically_normal().generic_string();
    const auto visible = VisibleMounts(mounts);
    const TMountEntry* best = nullptr;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        const auto& mount = mounts[i];
        const bool holds = mount.MountPoint == "/" || IsUnder(text, mount.MountPoint);
        if (visible[i] && holds &&
            (best == nullptr || mount.MountPoint.size() > best->MountPoint.size())) {
            best = &mount;
        }
    }
    return best;
}

std::vector<TMountedVolume> ReadMountedVolumes(const fs::path& root) {
    return ClassifyMounts(root, ReadMountTable(root));
}

bool FindVolumeOfPath(const fs::path& root, const fs::path& path, TMountedVolume& volume) {
    const auto mounts = ReadMountTable(root);
    const auto* holder = FindHoldingMount(mounts, path);
    if (holder == nullptr) {
        return false;
    }
    for (auto& candidate : ClassifyMounts(root, mounts)) {
        if (candidate.Device == FileSystemKey(*holder)) {
            volume = std::move(candidate);
            return true;
        }
    }
    return false;
}

} // namespace korvane::platform

/*
 * Asks UDisks2 over the system D-Bus for a disk's SMART state. The block device's object path
 * gives its drive object; the drive's ATA properties are read, and when those are missing its NVMe
 * critical warnings are read instead. A call that times out sets a flag for the whole process,
 * after which queries return an empty health without using the bus. Disks and drives to check are
 * found through the mount table read from "/".
 */
#include "platform/DiskHealth.h"

#include "platform/posix/MountTable.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <systemd/sd-bus.h>

namespace korvane::platform {

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
// UDisks2 answers from memory; a service that takes longer is treated as absent.
constexpr std::uint64_t kCallTimeoutUsec = 300'000;

// A service that did not answer in time is not waited for again. A missing service or bus
// answers at once and is asked again for the next disk.
std::atomic<bool> serviceHung{false};

struct TBusDeleter {
    // Flushes queued messages before closing the bus and dropping the reference.
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using TBus = std::unique_ptr<sd_bus, TBusDeleter>;

// UDisks2 object paths keep letters and digits and write every other byte as "_xx".
std::string ObjectPathPart(const std::string& name) {
    std::string part;
    // For example "sda" stays as it is and "dm-0" becomes "dm_2d0", since '-' is byte 0x2d.
    // Because the byte is unsigned, the escape is always '_' plus two hex digits, which fits the
    // four-byte buffer with its NUL.
    for (const unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            part += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02x", c);
            part += escaped;
        }
    }
    return part;
}

bool GetBool(sd_bus* bus, const std::string& object, const char* interface, const char* property,
             bool& value) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int result = 0;
    const int status = sd_bus_get_property_trivial(bus, kService, object.c_str(), interface,
                                                   property, &error, 'b', &result);
    sd_bus_error_free(&error);
    value = result != 0;
    // Reports whether the call succeeded; the error is freed either way.
    return status >= 0;
}

std::string DriveObjectOfDisk(sd_bus* bus, const std::string& disk) {
    const auto block = "/org/freedesktop/UDisks2/block_devices/" + ObjectPathPart(disk);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::string drive;
    const int status =
        sd_bus_get_property(bus, kService, block.c_str(), "org.freedesktop.UDisks2.Block", "Drive",
                            &error, &reply, "o");
    if (status >= 0) {
        const char* path = nullptr;
        if (sd_bus_message_read(reply, "o", &path) >= 0 && path != nullptr) {
            drive = path;
        }
    } else if (status == -ETIMEDOUT) {
        // Only a timeout marks the service hung. Other failures leave it to be asked again for the
        // next disk.
        serviceHung = true;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    // A block device with no drive names the root path, and that is treated the same as a failed
    // lookup: empty.
    return drive == "/" ? std::string() : drive;
}

// NVMe disks report the controller's critical warnings; none means the disk passes.
std::optional<TSmartState> NvmeState(sd_bus* bus, const std::string& drive) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::optional<TSmartState> state;
    if (sd_bus_get_property(bus, kService, drive.c_str(), "org.freedesktop.UDisks2.NVMe.Controller",
                            "SmartCriticalWarning", &error, &reply, "as") >= 0 &&
        sd_bus_message_enter_container(reply, 'a', "s") >= 0) {
        bool warned = false;
        const char* warning = nullptr;
        // The property is an array of warning names, and any entry marks the disk. When the
        // property cannot be read, the state stays empty.
        while (sd_bus_message_read(reply, "s", &warning) > 0) {
            warned = true;
        }
        state = TSmartState{true, true, warned};
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return state;
}

} // namespace

std::string GetVolumeDisk(const std::filesystem::path& drive) {
    TMountedVolume volume;
    // Takes the first disk listed for the mounted volume that holds the path, or empty when there
    // is none.
    if (!FindVolumeOfPath("/", drive, volume) || volume.Disks.empty()) {
        return {};
    }
    return volume.Disks.front();
}

TDiskHealth QueryDiskHealth(const std::string& disk) {
    // Once the service is marked hung, no bus is even opened.
    if (serviceHung) {
        return {};
    }
    sd_bus* raw = nullptr;
    if (sd_bus_open_system(&raw) < 0) {
        return {};
    }
    TBus bus(raw);
    // Applies to every call on this bus, so a silent service costs at most 300 ms per call.
    sd_bus_set_method_call_timeout(raw, kCallTimeoutUsec);
    const auto drive = DriveObjectOfDisk(raw, disk);
    if (drive.empty()) {
        return {};
    }
    TSmartState ata;
    const char* interface = "org.freedesktop.UDisks2.Drive.Ata";
    // A readable SmartSupported property shows that the drive has the ATA interface. Failures
    // reading the other two properties are ignored.
    if (GetBool(raw, drive, interface, "SmartSupported", ata.Supported)) {
        GetBool(raw, drive, interface, "SmartEnabled", ata.Enabled);
        GetBool(raw, drive, interface, "SmartFailing", ata.Failing);
        return {ata, {}};
    }
    // Drives without the ATA interface fall back to the NVMe warnings, which may be empty.
    return {NvmeState(raw, drive), {}};
}

std::vector<std::filesystem::path> ListHealthCheckedDrives() {
    std::vector<std::filesystem::path> drives;
    for (const auto& volume : ReadMountedVolumes("/")) {
        // Only removable and fixed volumes are listed, by mount point; other kinds, such as
        // network volumes, are left out.
        if (volume.Kind == TDriveKind::Removable || volume.Kind == TDriveKind::Fixed) {
            drives.emplace_back(volume.MountPoint);
        }
    }
    return drives;
}

} // namespace korvane::platform

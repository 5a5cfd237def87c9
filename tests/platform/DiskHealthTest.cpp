/*
 * Tests QueryDiskHealth on non-Windows systems against a private system-kind D-Bus daemon and a
 * service that claims the UDisks2 name on it. TPrivateSystemBus writes a config, starts
 * dbus-daemon, waits for its socket and points DBUS_SYSTEM_BUS_ADDRESS at it until it is
 * destroyed. TUDisksService connects to that address with sd-bus and registers the objects. Each
 * block device object names a drive through its Drive property, and each drive answers either ATA
 * or NVMe SMART properties; a thread of its own handles the calls. The bus has to exist before the
 * service and outlive it, which the declaration order in the test gives. The second test points
 * the variable at a socket that does not exist.
 */
#ifndef _WIN32

#include "platform/DiskHealth.h"

#include "support/RequireAll.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The spawned daemon gets this process's environment.
extern char** environ;

namespace korvane::platform {
namespace {

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";

// A private D-Bus daemon of the system-bus kind, on a socket in a scratch folder; the health
// query is pointed at it through DBUS_SYSTEM_BUS_ADDRESS while the object lives.
class TPrivateSystemBus {
public:
    // The policy lets any user own any name and send or receive anything, so the test service can
    // claim its well-known name on this bus.
    explicit TPrivateSystemBus(const std::filesystem::path& folder) : FSocket(folder / "bus") {
        const auto config = folder / "bus.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
               "Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path="
            << FSocket.string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow user=\"*\"/><allow own=\"*\"/>"
               "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
               "</policy></busconfig>\n";
        // posix_spawn takes non-const char pointers, so the arguments live in strings whose
        // buffers are passed, ending in nullptr. --nofork keeps the daemon as the child whose pid
        // is later signalled and reaped.
        std::string program = kDaemon;
        std::string configArg = "--config-file=" + config.string();
        std::string noFork = "--nofork";
        char* argv[] = {program.data(), configArg.data(), noFork.data(), nullptr};
        // When the spawn fails, the pid is 0 and the constructor returns before changing the
        // environment; Ready then reports false.
        if (posix_spawn(&FPid, kDaemon, nullptr, nullptr, argv, environ) != 0) {
            FPid = 0;
            return;
        }
        // The daemon creates its socket when it is ready to take connections.
        for (int attempt = 0; attempt < 500 && !std::filesystem::exists(FSocket); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The old value is copied because setenv may invalidate the pointer getenv returned.
        const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        FPrevious = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        setenv("DBUS_SYSTEM_BUS_ADDRESS", Address().c_str(), 1);
    }

    // Restores the variable, then sends SIGTERM and waits on the child so no zombie remains.
    ~TPrivateSystemBus() {
        if (FPrevious) {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", FPrevious->c_str(), 1);
        } else {
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            int status = 0;
            waitpid(FPid, &status, 0);
        }
    }

    bool Ready() const { return FPid > 0 && std::filesystem::exists(FSocket); }
    std::string Address() const { return "unix:path=" + FSocket.string(); }

private:
    std::filesystem::path FSocket;
    pid_t FPid = 0;
    std::optional<std::string> FPrevious;
};

struct TServedDrive {
    bool AtaSupported;
    bool Failing;
    std::vector<const char*> NvmeWarnings;
};

// sd-bus property getters receive the data pointer given at registration; for block objects this
// is the drive's object path, sent back as type "o".
int GetDrive(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
             sd_bus_error*) {
    return sd_bus_message_append(reply, "o", static_cast<const char*>(data));
}

int GetTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
}

int GetFailing(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
               sd_bus_error*) {
    return sd_bus_message_append(reply, "b", static_cast<TServedDrive*>(data)->Failing ? 1 : 0);
}

// Once an append fails, the remaining warnings are skipped and the first negative result is
// returned. An empty list gives an empty array.
int GetWarnings(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                sd_bus_error*) {
    int result = sd_bus_message_open_container(reply, 'a', "s");
    for (const char* warning : static_cast<TServedDrive*>(data)->NvmeWarnings) {
        result = result < 0 ? result : sd_bus_message_append(reply, "s", warning);
    }
    return result < 0 ? result : sd_bus_message_close_container(reply);
}

const sd_bus_vtable kBlockTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Drive", "o", GetDrive, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kAtaTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("SmartSupported", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SmartEnabled", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SmartFailing", "b", GetFailing, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kNvmeTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("SmartCriticalWarning", "as", GetWarnings, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// A stand-in UDisks2 on the private bus, served by a thread of its own: the block devices name
// their drives, and the drives answer the SMART properties of their kind.
class TUDisksService {
public:
    // Registration runs before the name is requested, so the name only appears once every object
    // exists. FReady is combined with each step, and after the first failure the later
    // registrations are skipped.
    explicit TUDisksService(const std::string& address) {
        sd_bus_new(&FBus);
        sd_bus_set_address(FBus, address.c_str());
        sd_bus_set_bus_client(FBus, 1);
        FReady = sd_bus_start(FBus) >= 0;
        // sda and mmc-0 share the Healthy drive. loop0 names "/", where no drive interface is
        // registered.
        AddBlock("sda", "/org/freedesktop/UDisks2/drives/Healthy");
        AddBlock("sdb", "/org/freedesktop/UDisks2/drives/Failing");
        AddBlock("nvme0n1", "/org/freedesktop/UDisks2/drives/NvmeWarned");
        AddBlock("nvme1n1", "/org/freedesktop/UDisks2/drives/NvmeClean");
        AddBlock("mmc-0", "/org/freedesktop/UDisks2/drives/Healthy");
        AddBlock("loop0", "/");
        Add("/org/freedesktop/UDisks2/drives/Healthy", "org.freedesktop.UDisks2.Drive.Ata",
            kAtaTable, &FHealthy);
        Add("/org/freedesktop/UDisks2/drives/Failing", "org.freedesktop.UDisks2.Drive.Ata",
            kAtaTable, &FFailing);
        Add("/org/freedesktop/UDisks2/drives/NvmeWarned", "org.freedesktop.UDisks2.NVMe.Controller",
            kNvmeTable, &FWarned);
        Add("/org/freedesktop/UDisks2/drives/NvmeClean", "org.freedesktop.UDisks2.NVMe.Controller",
            kNvmeTable, &FClean);
        FReady = FReady && sd_bus_request_name(FBus, "org.freedesktop.UDisks2", 0) >= 0;
        // sd_bus_process returns 0 when nothing is pending; the wait is then capped at 50 000 µs,
        // so FStop is seen within about 50 ms.
        FThread = std::thread([this] {
            while (!FStop) {
                if (sd_bus_process(FBus, nullptr) == 0) {
                    sd_bus_wait(FBus, 50'000);
                }
            }
        });
    }

    // The thread is joined before the slots and the bus are released, because it uses FBus until
    // it stops.
    ~TUDisksService() {
        FStop = true;
        FThread.join();
        for (auto* slot : FSlots) {
            sd_bus_slot_unref(slot);
        }
        sd_bus_flush_close_unref(FBus);
    }

    bool Ready() const { return FReady; }

private:
    // A '-' is not allowed in a D-Bus object path, so mmc-0 is published as mmc_2d0. The test
    // expects a passing verdict for "mmc-0", so the query has to reach this escaped path.
    void AddBlock(const std::string& name, const char* drive) {
        std::string path = "/org/freedesktop/UDisks2/block_devices/" +
                           (name == "mmc-0" ? std::string("mmc_2d0") : name);
        // The data is only read by GetDrive; the cast is needed only to fit the void* parameter.
        Add(path, "org.freedesktop.UDisks2.Block", kBlockTable, const_cast<char*>(drive));
    }

    void Add(const std::string& path, const char* interface, const sd_bus_vtable* table,
             void* data) {
        sd_bus_slot* slot = nullptr;
        FReady = FReady &&
                 sd_bus_add_object_vtable(FBus, &slot, path.c_str(), interface, table, data) >= 0;
        FSlots.push_back(slot);
    }

    sd_bus* FBus = nullptr;
    bool FReady = false;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    std::vector<sd_bus_slot*> FSlots;
    TServedDrive FHealthy{true, false, {}};
    TServedDrive FFailing{true, true, {}};
    // One critical warning is expected to give the failing verdict for nvme0n1. The NVMe drive
    // with no warnings is expected to pass.
    TServedDrive FWarned{false, false, {"spare"}};
    TServedDrive FClean{false, false, {}};
};

TEST(DiskHealthTest, VerdictsComeFromUDisksOverTheSystemBus) {
    if (!std::filesystem::exists(kDaemon)) {
        KORVANE_SKIP_MISSING() << "no dbus-daemon";
    }
    testing::ScratchFolder scratch;
    TPrivateSystemBus bus(scratch.Path());
    ASSERT_TRUE(bus.Ready());

    // The bus without the service: every answer is empty, and the service is asked again later.
    EXPECT_EQ(QueryDiskHealth("sda"), TDiskHealth{});

    TUDisksService service(bus.Address());
    ASSERT_TRUE(service.Ready());
    // The NVMe drives are compared with the same states as the ATA ones. Devices with no drive,
    // and names with no object, give nullopt; ReportedStatus is empty in every case.
    const TSmartState passing{true, true, false};
    const TSmartState failing{true, true, true};
    const std::pair<const char*, std::optional<TSmartState>> cases[] = {
        {"sda", passing},
        {"sdb", failing},
        {"nvme0n1", failing},
        {"nvme1n1", passing},
        {"mmc-0", passing},
        {"loop0", std::nullopt},
        {"no-such-disk", std::nullopt},
    };
    for (const auto& [disk, smart] : cases) {
        const auto health = QueryDiskHealth(disk);
        EXPECT_EQ(health.Smart, smart) << disk;
        EXPECT_EQ(health.ReportedStatus, "") << disk;
    }
}

// No daemon listens on the "none" socket, so the query gets no connection and must return an empty
// TDiskHealth. The variable is restored by hand, from a copy taken before setenv.
TEST(DiskHealthTest, NoSystemBusGivesEmptyStatus) {
    testing::ScratchFolder scratch;
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (scratch.Path() / "none").string()).c_str(),
           1);
    EXPECT_EQ(QueryDiskHealth("sda"), TDiskHealth{});
    if (previous != nullptr) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    } else {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
}

} // namespace
} // namespace korvane::platform

#endif

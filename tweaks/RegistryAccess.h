#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

// The registry as the Storage Sense and SuperFetch pages need it: values read as text, 32-bit
// values written, values deleted. On Windows the system's registry; elsewhere, and in tests, a
// stand-in held in memory.
namespace korvane {

enum class TRegistryHive { CurrentUser, LocalMachine };

class IRegistryAccess {
public:
    virtual ~IRegistryAccess() = default;
    // True when the key exists and may be read.
    virtual bool KeyExists(TRegistryHive hive, std::string_view key) = 0;
    // A value as text: a number gives its decimal digits, a string itself. Nothing when the
    // key or the value is missing.
    virtual std::optional<std::string> ReadText(TRegistryHive hive, std::string_view key,
                                                std::string_view name) = 0;
    // Creates the key where missing. False when the key cannot be opened for writing.
    virtual bool WriteDword(TRegistryHive hive, std::string_view key, std::string_view name,
                            std::uint32_t value) = 0;
    // Creates the key where missing, then deletes the value if it exists. False when the key
    // cannot be opened for writing.
    virtual bool DeleteValue(TRegistryHive hive, std::string_view key, std::string_view name) = 0;
};

// Keys and values in memory. A hive made read-only refuses every write, as the machine's hive
// does for a user without administrator rights.
class TRegistryStandIn : public IRegistryAccess {
public:
    bool KeyExists(TRegistryHive hive, std::string_view key) override;
    std::optional<std::string> ReadText(TRegistryHive hive, std::string_view key,
                                        std::string_view name) override;
    bool WriteDword(TRegistryHive hive, std::string_view key, std::string_view name,
                    std::uint32_t value) override;
    bool DeleteValue(TRegistryHive hive, std::string_view key, std::string_view name) override;

    void SetText(TRegistryHive hive, std::string_view key, std::string_view name,
                 std::string_view text);
    void MakeReadOnly(TRegistryHive hive) { FReadOnly.insert(hive); }
    // How many writes and deletions reached the stand-in.
    int Changes() const { return FChanges; }

private:
    using TKey = std::tuple<TRegistryHive, std::string>;
    std::map<TKey, std::map<std::string, std::string>> FKeys;
    std::set<TRegistryHive> FReadOnly;
    int FChanges = 0;
};

// The system's registry on Windows; an empty stand-in elsewhere.
std::shared_ptr<IRegistryAccess> SystemRegistry();

} // namespace korvane

#include "tweaks/RegistryAccess.h"

#ifdef _WIN32
#include "platform/windows/Registry.h"
#endif

namespace korvane {

bool TRegistryStandIn::KeyExists(TRegistryHive hive, std::string_view key) {
    // A key exists as soon as any accepted write, deletion or SetText has touched it, even if no
    // values are left.
    return FKeys.contains({hive, std::string(key)});
}

std::optional<std::string> TRegistryStandIn::ReadText(TRegistryHive hive, std::string_view key,
                                                      std::string_view name) {
    const auto found = FKeys.find({hive, std::string(key)});
    if (found == FKeys.end()) {
        return std::nullopt;
    }
    const auto value = found->second.find(std::string(name));
    if (value == found->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

bool TRegistryStandIn::WriteDword(TRegistryHive hive, std::string_view key, std::string_view name,
                                  std::uint32_t value) {
    if (FReadOnly.contains(hive)) {
        return false;
    }
    // Only accepted changes are counted; a refused one returns before the counter moves.
    ++FChanges;
    // Stored as decimal text, the same form the system registry's ReadText gives for a number, so
    // 4 reads back as "4".
    FKeys[{hive, std::string(key)}][std::string(name)] = std::to_string(value);
    return true;
}

bool TRegistryStandIn::DeleteValue(TRegistryHive hive, std::string_view key,
                                   std::string_view name) {
    if (FReadOnly.contains(hive)) {
        return false;
    }
    ++FChanges;
    // operator[] creates a missing key, as the interface promises; erasing an absent name does
    // nothing but still counts as a change.
    FKeys[{hive, std::string(key)}].erase(std::string(name));
    return true;
}

void TRegistryStandIn::SetText(TRegistryHive hive, std::string_view key, std::string_view name,
                               std::string_view text) {
    // Seeds values for tests: it ignores read-only hives and leaves the change count alone.
    FKeys[{hive, std::string(key)}][std::string(name)] = std::string(text);
}

#ifdef _WIN32

namespace {

platform::TRegistryRoot RootOf(TRegistryHive hive) {
    // Every hive other than CurrentUser maps to LocalMachine.
    return hive == TRegistryHive::CurrentUser ? platform::TRegistryRoot::CurrentUser
                                              : platform::TRegistryRoot::LocalMachine;
}

class TSystemRegistry : public IRegistryAccess {
public:
    bool KeyExists(TRegistryHive hive, std::string_view key) override {
        return platform::RegistryKeyExists(RootOf(hive), key);
    }
    std::optional<std::string> ReadText(TRegistryHive hive, std::string_view key,
                                        std::string_view name) override {
        // A DWORD is tried first, and the value is read as a string only when no number comes
        // back.
        if (const auto number = platform::ReadRegistryDword(RootOf(hive), key, name)) {
            return std::to_string(*number);
        }
        return platform::ReadRegistryString(RootOf(hive), key, name);
    }
    bool WriteDword(TRegistryHive hive, std::string_view key, std::string_view name,
                    std::uint32_t value) override {
        return platform::WriteRegistryDword(RootOf(hive), key, name, value);
    }
    bool DeleteValue(TRegistryHive hive, std::string_view key, std::string_view name) override {
        // Short-circuits: when the key cannot be created, the deletion is not attempted and the
        // result is false.
        return platform::CreateRegistryKey(RootOf(hive), key) &&
               platform::DeleteRegistryValue(RootOf(hive), key, name);
    }
};

} // namespace

std::shared_ptr<IRegistryAccess> SystemRegistry() {
    return std::make_shared<TSystemRegistry>();
}

#else

std::shared_ptr<IRegistryAccess> SystemRegistry() {
    return std::make_shared<TRegistryStandIn>();
}

#endif

} // namespace korvane

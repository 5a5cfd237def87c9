#include "support/ScratchHome.h"

#include <cstdlib>
#include <utility>

namespace fs = std::filesystem;

namespace korvane::testing {

namespace {

void SetVariable(const std::string& name, const char* value) {
#ifdef _WIN32
    // "NAME=" removes the variable.
    ::_putenv((name + "=" + (value != nullptr ? value : "")).c_str());
#else
    value != nullptr ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
#endif
}

} // namespace

TScratchHome::TScratchHome() {
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "."},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [name, relative] : folders) {
        const auto folder = FFolder.MakeFolder(relative).lexically_normal();
        SetVariable(name, folder.string().c_str());
    }
    // The runtime folder must be its owner's alone, or the programs that use it refuse it.
    fs::permissions(FFolder.Path() / "runtime", fs::perms::owner_all);
    // The folders a user's own session may name besides the ones above.
    for (const char* name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
        SetVariable(name, nullptr);
    }
}

TScratchHome::~TScratchHome() = default;

TEnvOverride::TEnvOverride(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) {
        FOld = old;
    }
    SetVariable(FName, value);
}

TEnvOverride::~TEnvOverride() {
    SetVariable(FName, FOld ? FOld->c_str() : nullptr);
}

bool RequireAll() {
    const char* value = std::getenv("KORVANE_REQUIRE_ALL");
    return value != nullptr && std::string(value) == "1";
}

} // namespace korvane::testing

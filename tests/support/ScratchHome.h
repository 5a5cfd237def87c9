#pragma once

#include "support/ScratchFolder.h"

#include <optional>
#include <string>

namespace korvane::testing {

// HOME and the XDG folders of a test program, in a folder made fresh when the program starts and
// removed when it ends: a test run by hand, outside ctest, must not read or overwrite the user's
// own settings, and one run's settings must not leak into the next.
class TScratchHome {
public:
    TScratchHome();
    ~TScratchHome();
    TScratchHome(const TScratchHome&) = delete;
    TScratchHome& operator=(const TScratchHome&) = delete;

    const std::filesystem::path& Path() const { return FFolder.Path(); }

private:
    ScratchFolder FFolder;
};

// Points an environment variable elsewhere (or unsets it, for a null value) until the object goes,
// so a failed assertion that leaves the test early still puts it back.
class TEnvOverride {
public:
    TEnvOverride(const char* name, const char* value);
    TEnvOverride(const char* name, const std::filesystem::path& value)
        : TEnvOverride(name, value.string().c_str()) {}
    ~TEnvOverride();
    TEnvOverride(const TEnvOverride&) = delete;
    TEnvOverride& operator=(const TEnvOverride&) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};

// Whether CI asked that every test run (KORVANE_REQUIRE_ALL=1): a test that would skip for want
// of a capability of the machine (namespaces, a loop device, a user without privileges, a
// fixture) then fails instead, so a green run means nothing was left out.
bool RequireAll();

} // namespace korvane::testing

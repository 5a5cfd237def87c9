#pragma once

#if !defined(_WIN32)

#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace korvane::testing {

// What a child process is denied before it runs a test's body: the hostile conditions that the
// deletion and the walk must survive without leaving their tree.
struct TChildLimits {
    // A mount namespace of its own, so the body may bind-mount and chroot freely: its mounts go
    // when it ends and never reach the scratch folder's clean-up.
    bool OwnMounts = false;
    // System calls answered with ENOSYS, as an old kernel or a sandbox would.
    std::vector<long> MissingCalls;
    // The descriptor limit; 0 keeps the parent's.
    rlim_t MaxOpenFiles = 0;
    // Runs as user and group "nobody": permissions then apply, as they do to a user.
    bool AsNobody = false;
};

// Moves this test program into a mount namespace of its own before it runs a test, so a mount a
// test makes is seen by no other program (parallel tests listing the machine's drives) and goes
// with the program even when it is killed. Without the privilege the program stays where it is.
void EnterOwnMountNamespace();

// Whether EnterOwnMountNamespace succeeded: a test mounts only then, never in the machine's own
// mount table.
bool OwnMountNamespace();

// The system calls that tell a mount point from a folder, from the newest to the oldest kernel.
std::vector<long> MountCallsMissing(int count);

// Runs `body` in a forked child under `limits` and returns the text it returned, with a line
// added when the child died. Empty, with `whyNot` set, only when the limits cannot be had here
// (no privileges for namespaces, ...).
std::optional<std::string> RunIsolated(const TChildLimits& limits,
                                       const std::function<std::string()>& body,
                                       std::string& whyNot);

} // namespace korvane::testing

#endif

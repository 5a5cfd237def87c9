/*
 * Runs a test body in a forked child that first takes the limits TChildLimits asks for, then sends
 * the body's text back to the parent through a pipe. SetUp applies the limits in a fixed order and
 * returns the first one it could not have; the child then exits with kSetupFailed, which the
 * parent reports through whyNot instead of a result. EnterOwnMountNamespace stores its success in
 * a flag that OwnMountNamespace reads.
 */
#if !defined(_WIN32)

#include "support/IsolatedChild.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::testing {

namespace {

constexpr uid_t kNobody = 65534;
// Exit code of a child whose limits could not be set up; its pipe text is then SetUp's reason, not
// a body's result.
constexpr int kSetupFailed = 100;

// Builds 5 + 2n instructions for n calls, 11 for three. On x86-64 each listed call number returns
// ENOSYS and every other call is allowed; on any other architecture the filter allows every call.
// An empty list installs no filter at all.
bool RefuseCalls(const std::vector<long>& calls) {
    if (calls.empty()) {
        return true;
    }
    std::vector<sock_filter> program;
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (const long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // no_new_privs must come first, or a process without privileges may not install a filter.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// The namespace needs privileges that becoming nobody removes. Groups go before the gid and the
// gid before the uid, because after setuid neither may be changed. The filter comes last so that
// it refuses none of the calls made here.
const char* SetUp(const TChildLimits& limits) {
    if (limits.OwnMounts && (::unshare(CLONE_NEWNS) != 0 ||
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
        return "no mount namespace of its own";
    }
    if (limits.MaxOpenFiles != 0) {
        const rlimit limit{limits.MaxOpenFiles, limits.MaxOpenFiles};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return "cannot lower the descriptor limit";
        }
    }
    if (limits.AsNobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        return "cannot become nobody";
    }
    if (!RefuseCalls(limits.MissingCalls)) {
        return "no seccomp filter";
    }
    return nullptr;
}

bool OwnMounts = false;

} // namespace

// The recursive MS_PRIVATE remount keeps mounts made here from propagating back to the namespace
// that was left. The flag is set only when both steps succeed.
void EnterOwnMountNamespace() {
    // Only the calling thread moves; threads a runtime started before main stay behind, but
    // every thread a test starts later is made by this one and moves with it.
    OwnMounts = ::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool OwnMountNamespace() {
    return OwnMounts;
}

std::vector<long> MountCallsMissing(int count) {
    const std::vector<long> calls{SYS_openat2, SYS_statx, SYS_name_to_handle_at};
    // Takes the first count calls of the list. A count of 0 gives an empty list, which installs no
    // filter.
    return {calls.begin(), calls.begin() + count};
}

std::optional<std::string> RunIsolated(const TChildLimits& limits,
                                       const std::function<std::string()>& body,
                                       std::string& whyNot) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        whyNot = "no pipe";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    // The child ends with _exit, which runs no atexit handler or static destructor copied from the
    // parent and flushes no stdio buffer it inherited.
    if (child == 0) {
        ::close(channel[0]);
        std::string text;
        int code = 0;
        if (const char* failure = SetUp(limits)) {
            text = failure;
            code = kSetupFailed;
        } else {
            text = body();
        }
        // write may send only part of the text, so it loops until everything is sent or the pipe
        // fails.
        for (std::size_t written = 0; written < text.size();) {
            const auto n = ::write(channel[1], text.data() + written, text.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        ::_exit(code);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    // Reading to end-of-file before waitpid keeps a child whose text overfills the pipe from
    // blocking. End-of-file comes once the child exits, since the parent has closed its own write
    // end.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The setup exit code marks a capability as missing, and whyNot then holds the reason SetUp
    // gave.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSetupFailed) {
        whyNot = text;
        return std::nullopt;
    }
    // A body that crashed or hung until its alarm is a failure of the test, not a missing
    // capability: its text then says so and matches nothing a test expects.
    if (!WIFEXITED(status)) {
        return text + "\nthe child died: " + std::to_string(status);
    }
    return text;
}

} // namespace korvane::testing

#endif

#include "import/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUINTARRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUINTARRA_ASAN 1
#endif
#endif

namespace {

// The child's own exit codes, for what ends a job other than its return.
constexpr int kExitNoMemory = kSandboxFirstReservedExit;
constexpr int kExitThrew = kSandboxFirstReservedExit + 1;
constexpr int kExitBadCode = kSandboxFirstReservedExit + 2;

// How often the parent looks at the child's resident memory while it waits.
constexpr int kPollMs = 10;

using Clock = std::chrono::steady_clock;

// ---- the child ---------------------------------------------------------------------

void applyLimits(const SandboxLimits& limits) {
    // The caller's handlers may only raise a flag; the child must end on Ctrl-C and on a
    // closed pipe like any program.
    for (int sig : {SIGINT, SIGTERM, SIGPIPE}) signal(sig, SIG_DFL);
    rlimit cpu{limits.cpuSeconds, limits.cpuSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    // The child writes no file; the pipe is not counted.
    rlimit files{0, 0};
    setrlimit(RLIMIT_FSIZE, &files);
#ifndef QUINTARRA_ASAN
    // The sanitizer's shadow memory reserves terabytes of address space, so there the
    // parent's watch of the resident size is the only memory limit.
    rlimit memory{limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

// Never returns into the caller's code, whatever is thrown: the child is a copy of the
// whole process.
[[noreturn]] void runChild(const SandboxJob& job, const SandboxLimits& limits, int out,
                           pid_t parent) {
    // Killed with the parent, since no one would read what it sends: an orphan would spin
    // on to its CPU limit. A parent that was gone before the request was made counts too.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kExitBadCode);
    try {
        applyLimits(limits);
        const int code = job(out);
        // Straight out: unwinding the copied process would only keep the parent waiting.
        _exit(code >= 0 && code < kSandboxFirstReservedExit ? code : kExitBadCode);
    } catch (const std::bad_alloc&) {
        _exit(kExitNoMemory);
    } catch (...) {
        _exit(kExitThrew);
    }
}

// ---- the parent --------------------------------------------------------------------

// Resident bytes of a process, or 0 when they cannot be read.
uint64_t residentBytes(pid_t pid) {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/statm", int(pid));
    std::FILE* f = std::fopen(name, "r");
    if (f == nullptr) return 0;
    unsigned long long size = 0, resident = 0;
    const int got = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

struct Child {
    pid_t pid = -1;
    Clock::time_point deadline;
    // Why the parent killed it, if it did.
    bool killedForTime = false;
    bool killedForMemory = false;
    bool killedForOutput = false;
};

void killChild(Child& child, bool& reason) {
    reason = true;
    kill(child.pid, SIGKILL);
}

// Reads everything the child writes until it closes the pipe, watching the limits.
void readOutput(Child& child, int fd, const SandboxLimits& limits, std::vector<uint8_t>& out) {
    uint8_t chunk[1 << 16];
    for (;;) {
        if (Clock::now() >= child.deadline) return killChild(child, child.killedForTime);
        if (residentBytes(child.pid) > limits.memoryBytes)
            return killChild(child, child.killedForMemory);
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR) return killChild(child, child.killedForOutput);
        if (ready <= 0) continue;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;  // closed: the child is done or gone
        if (out.size() + std::size_t(n) > limits.outputBytes)
            return killChild(child, child.killedForOutput);
        out.insert(out.end(), chunk, chunk + n);
    }
}

// Waits for the child to end, killing it at the deadline; returns its wait status.
int reap(Child& child) {
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(child.pid, &status, WNOHANG);
        if (got == child.pid) return status;
        if (got < 0 && errno != EINTR) return 0;
        if (Clock::now() >= child.deadline && !child.killedForTime) {
            killChild(child, child.killedForTime);
        }
        usleep(1000);
    }
}

SandboxStatus statusOf(const Child& child, int wait) {
    if (child.killedForTime) return SandboxStatus::OutOfTime;
    if (child.killedForMemory) return SandboxStatus::OutOfMemory;
    if (child.killedForOutput) return SandboxStatus::TooMuchOutput;
    if (WIFSIGNALED(wait)) {
        return WTERMSIG(wait) == SIGXCPU ? SandboxStatus::OutOfTime : SandboxStatus::Crashed;
    }
    if (!WIFEXITED(wait)) return SandboxStatus::Crashed;
    switch (WEXITSTATUS(wait)) {
        case kExitNoMemory:
            return SandboxStatus::OutOfMemory;
        case kExitThrew:
            return SandboxStatus::Threw;
        default:
            return WEXITSTATUS(wait) < kSandboxFirstReservedExit ? SandboxStatus::Exited
                                                                 : SandboxStatus::Crashed;
    }
}

}  // namespace

SandboxResult runSandboxed(const SandboxJob& job, const SandboxLimits& limits) {
    SandboxResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    std::fflush(nullptr);  // nothing buffered may be written twice
    const pid_t parent = getpid();
    Child child;
    child.pid = fork();
    if (child.pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (child.pid == 0) {
        close(fds[0]);
        runChild(job, limits, fds[1], parent);
    }
    close(fds[1]);
    child.deadline = Clock::now() + std::chrono::milliseconds(limits.wallMilliseconds);
    readOutput(child, fds[0], limits, result.output);
    close(fds[0]);
    const int wait = reap(child);
    result.status = statusOf(child, wait);
    if (result.status == SandboxStatus::Exited) result.exitCode = WEXITSTATUS(wait);
    return result;
}

// A function run in a forked child process under limits, its output collected through a
// pipe. Whatever the function does (crash, spin, sleep, allocate without end, throw) ends
// as a status in the caller, never in the calling process.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct SandboxLimits {
    uint32_t cpuSeconds = 10;
    uint32_t wallMilliseconds = 20000;  // a child blocked without using CPU time
    uint64_t memoryBytes = uint64_t(4) << 30;
    uint64_t outputBytes = uint64_t(1) << 30;  // what the parent accepts through the pipe
};

enum class SandboxStatus : uint8_t {
    Exited,         // the job returned; SandboxResult::exitCode holds what it returned
    Crashed,        // ended by a signal, or exited with a code no job may return
    Threw,          // an exception other than std::bad_alloc left the job
    OutOfTime,      // past cpuSeconds of CPU time or wallMilliseconds of waiting
    OutOfMemory,    // past memoryBytes resident or of address space, or std::bad_alloc
    TooMuchOutput,  // wrote more than outputBytes, or the pipe failed
    NoChild,        // the pipe or the child could not be made
};

// A job's exit codes are below this; the ones from here up are the sandbox's own.
constexpr int kSandboxFirstReservedExit = 120;

struct SandboxResult {
    SandboxStatus status = SandboxStatus::NoChild;
    int exitCode = 0;             // Exited: the job's return value
    std::vector<uint8_t> output;  // what the job wrote before it ended, whatever the status
};

// The work done in the child: writes its result to the file descriptor `out` (a pipe) and
// returns its exit code, 0 to kSandboxFirstReservedExit - 1. It runs in a copy of the whole
// process with SIGINT, SIGTERM and SIGPIPE back to their defaults, may create no file, and
// never returns into the caller's code.
using SandboxJob = std::function<int(int out)>;

// Forks, runs `job` in the child under `limits` and collects what it writes until it
// closes the pipe; the child is killed at any limit and always reaped. Blocks until then.
// The child is killed too when the calling thread ends (the process killed, or the thread
// gone: call this from a thread that outlives the call). Buffered stdio output is flushed
// first, so that nothing is written twice.
SandboxResult runSandboxed(const SandboxJob& job, const SandboxLimits& limits);

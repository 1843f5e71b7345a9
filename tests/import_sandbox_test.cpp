// The sandbox runs a job in a child and reports how it ended: every way a job can go wrong
// ends as its status within the limits, and the test process goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/sandbox.h"
#include "tests/temp_folder.h"

namespace {

SandboxLimits tightLimits() {
    SandboxLimits limits;
    limits.cpuSeconds = 1;
    limits.wallMilliseconds = 2000;
    limits.memoryBytes = uint64_t(256) << 20;
    limits.outputBytes = uint64_t(1) << 20;
    return limits;
}

bool writeBytes(int out, const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(out, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::vector<uint8_t> pattern(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

}  // namespace

TEST(Sandbox, EveryWayAJobEndsIsItsStatusWithinTheLimits) {
    const TempFolder folder;
    const std::string file = (folder.path / "written").string();
    struct Case {
        const char* what;
        SandboxJob job;
        SandboxStatus status;
        int exitCode;
    };
    const Case cases[] = {
        {"returns", [](int) { return 7; }, SandboxStatus::Exited, 7},
        // abort(): a signal the sanitizers leave alone, unlike a wild write.
        {"crashes", [](int) -> int { std::abort(); }, SandboxStatus::Crashed, 0},
        {"returns a reserved code", [](int) { return kSandboxFirstReservedExit; },
         SandboxStatus::Crashed, 0},
        {"returns a negative code", [](int) { return -1; }, SandboxStatus::Crashed, 0},
        {"throws", [](int) -> int { throw std::runtime_error("no"); }, SandboxStatus::Threw, 0},
        {"throws bad_alloc", [](int) -> int { throw std::bad_alloc(); }, SandboxStatus::OutOfMemory,
         0},
        {"spins",
         [](int) -> int {
             for (volatile uint64_t spins = 0;;) spins = spins + 1;
         },
         SandboxStatus::OutOfTime, 0},
        {"sleeps",
         [](int) -> int {
             for (;;) pause();
         },
         SandboxStatus::OutOfTime, 0},
        // Either the address-space limit or the parent's watch of its resident memory.
        {"allocates",
         [](int) -> int {
             for (;;) {
                 auto* block = new char[1 << 20];
                 std::memset(block, 1, 1 << 20);
             }
         },
         SandboxStatus::OutOfMemory, 0},
        {"writes past the output limit",
         [](int out) { return writeBytes(out, pattern(3 << 20)) ? 0 : 1; },
         SandboxStatus::TooMuchOutput, 0},
        // The file size limit is zero: the first byte written to a file ends the child.
        {"writes a file",
         [&file](int) {
             std::ofstream(file) << "x" << std::flush;
             return 0;
         },
         SandboxStatus::Crashed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const SandboxResult result = runSandboxed(c.job, tightLimits());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(int(result.status), int(c.status));
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_LT(seconds, 4.0);
    }
}

// More than a pipe holds at once, in pieces of odd sizes: every byte arrives, in order.
TEST(Sandbox, CollectsEveryByteTheJobWrites) {
    const std::vector<uint8_t> expected = pattern(700001);
    const SandboxResult result = runSandboxed(
        [&expected](int out) {
            for (std::size_t at = 0; at < expected.size(); at += 4099) {
                const std::size_t size = std::min<std::size_t>(4099, expected.size() - at);
                if (!writeBytes(out, {expected.begin() + at, expected.begin() + at + size}))
                    return 1;
            }
            return 0;
        },
        tightLimits());
    EXPECT_EQ(int(result.status), int(SandboxStatus::Exited));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output == expected);
}

// The job runs in a copy of the process: nothing it changes reaches the caller.
TEST(Sandbox, TheJobChangesNothingInTheCaller) {
    static int value = 1;
    const SandboxResult result = runSandboxed(
        [](int) {
            value = 2;
            return value;
        },
        tightLimits());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(value, 1);
}

namespace {

// In a process of its own that takes in orphans: starts a parent that runs a job which
// never ends, kills that parent once the job runs, and waits up to a second for the job's
// process to end too. Exits 0 when it did, 1 when it lived on.
[[noreturn]] void killParentAndWatchItsChild() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int started[2];
    if (pipe(started) != 0) _exit(2);
    const pid_t parent = fork();
    if (parent == 0) {
        runSandboxed(
            [&](int) {
                const pid_t self = getpid();
                if (write(started[1], &self, sizeof self) != sizeof self) return 1;
                for (;;) pause();
            },
            SandboxLimits{});
        _exit(0);
    }
    pid_t child = 0;
    if (read(started[0], &child, sizeof child) != sizeof child) _exit(2);
    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, nullptr, WNOHANG) == child) _exit(0);
        usleep(5000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    _exit(1);
}

}  // namespace

TEST(Sandbox, TheChildEndsWithAKilledParent) {
    const pid_t watcher = fork();
    ASSERT_GE(watcher, 0);
    if (watcher == 0) killParentAndWatchItsChild();
    int status = 0;
    ASSERT_EQ(waitpid(watcher, &status, 0), watcher);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the job's process outlived its parent by a second";
}

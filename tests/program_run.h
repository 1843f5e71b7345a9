// Runs the built program as a user would, for the tests of what it prints, writes and
// exits with.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

struct ProgramRun {
    int code = -1;       // the exit code, or 128 + the signal that ended it
    std::string errors;  // stderr
    std::string output;  // stdout
};

// Replaces this (forked) process with the program, in `folder` when one is given.
[[noreturn]] inline void execProgram(const std::vector<std::string>& args,
                                     const std::filesystem::path& folder = {}) {
    std::vector<char*> argv{const_cast<char*>(QUINTARRA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    execv(QUINTARRA_BINARY, argv.data());
    _exit(127);
}

inline std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    return text;
}

inline int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return exitCodeOf(status);
}

// stderr and stdout through pipes, as a log or a pipeline would take them.
inline ProgramRun run(const std::vector<std::string>& args,
                      const std::filesystem::path& folder = {}) {
    int errors[2], output[2];
    if (pipe(errors) != 0) return {};
    if (pipe(output) != 0) {
        close(errors[0]);
        close(errors[1]);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errors[1], 2);
        dup2(output[1], 1);
        for (int fd : {errors[0], errors[1], output[0], output[1]}) close(fd);
        execProgram(args, folder);
    }
    close(errors[1]);
    close(output[1]);
    ProgramRun r;
    // stdout is short in every test; stderr is read to its end first.
    r.errors = readAll(errors[0]);
    r.output = readAll(output[0]);
    close(errors[0]);
    close(output[0]);
    r.code = waitFor(pid);
    return r;
}

// stderr (and stdout) on a pseudo-terminal, as in an interactive shell.
inline ProgramRun runOnTerminal(const std::vector<std::string>& args) {
    int master = -1;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 24;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) execProgram(args);
    ProgramRun r;
    // Reading ends with EIO once the child has closed its side.
    r.errors = readAll(master);
    close(master);
    r.code = waitFor(pid);
    return r;
}

// Starts the program in `folder` with its output thrown away; the caller waits for it.
inline pid_t start(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execProgram(args, folder);
}

// Waits up to 10 s for the process to end; its wait status, or -1 (and the process
// killed) if it is still running then.
inline int waitForEnd(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// True once the process catches both SIGINT and SIGTERM (its SigCgt mask says so), so a
// signal sent now tests the program's handling, not the default action.
inline bool catchesInterrupts(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
        const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
        return (mask & wanted) == wanted;
    }
    return false;
}

// Waits up to 10 s for the process to catch SIGINT and SIGTERM; false if it never does.
inline bool waitUntilCatchingInterrupts(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        if (catchesInterrupts(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

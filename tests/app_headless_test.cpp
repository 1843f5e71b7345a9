#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kModel = QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds";

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    // The order of directory iteration is unspecified, so the names are sorted for comparison with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh, empty folder for one run.
fs::path freshFolder() {
    const fs::path folder =
        fs::temp_directory_path() / ("quintarra_headless_" + std::to_string(getpid()));
    // The process id keeps parallel runs apart; the removal clears anything left under a reused
    // id.
    fs::remove_all(folder);
    fs::create_directory(folder);
    return folder;
}

}  // namespace

TEST(HeadlessRuns, InterruptedTheyEndWithTheSignalsCodeAndLeaveNoOutput) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int signal;
        int code;
    };
    const std::vector<std::string> snapshot = {
        "--snapshot", "shot.png", "--framebuffer", "frame.png", "--frames", "1000000", kModel};
    const std::vector<std::string> bench = {"--bench", "--frames", "1000000", kModel};
    const std::vector<std::string> video = {"--record", "turn.mp4", "--frames", "1000000", kModel};
    const std::vector<std::string> gif = {"--record", "turn.gif", "--frames", "1000000", kModel};
    const std::vector<std::string> frames = {"--record", "turn_%d.png", "--frames", "1000000",
                                             kModel};
    for (const Case& c : {Case{"snapshot", snapshot, SIGINT, 130},
                          {"snapshot", snapshot, SIGTERM, 143},
                          {"bench", bench, SIGINT, 130},
                          {"bench", bench, SIGTERM, 143},
                          {"record video", video, SIGINT, 130},
                          {"record GIF", gif, SIGTERM, 143},
                          {"record PNG frames", frames, SIGINT, 130}}) {
        SCOPED_TRACE(std::string(c.what) + " " + strsignal(c.signal));
        const fs::path folder =
            fs::temp_directory_path() / ("quintarra_interrupt_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directory(folder);
        // An older image at the output path survives an interrupted run.
        std::ofstream(folder / "shot.png") << "older";

        const pid_t pid = start(folder, c.args);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitUntilCatchingInterrupts(pid));
        std::this_thread::sleep_for(300ms);  // into the frames
        kill(pid, c.signal);
        const int status = waitForEnd(pid);

        ASSERT_NE(status, -1) << "still running 10 s after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"shot.png"});
        EXPECT_EQ(fileBytes(folder / "shot.png"), "older");
        fs::remove_all(folder);
    }
}

TEST(HeadlessRuns, ASnapshotReplacesAnOlderImageOnlyWhenWrittenInFull) {
    const fs::path folder = freshFolder();
    std::ofstream(folder / "shot.png") << "older";
    pid_t pid = start(folder, {"--snapshot", "shot.png", "--framebuffer", "frame.png", kModel});
    int status = waitForEnd(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"frame.png", "shot.png"}));
    EXPECT_EQ(fileBytes(folder / "shot.png").substr(0, 4), "\x89PNG");

    // The frame buffer's folder is missing: neither image is written, the older one stays.
    const std::string newer = fileBytes(folder / "shot.png");
    fs::remove(folder / "frame.png");
    pid = start(folder, {"--snapshot", "shot.png", "--framebuffer", "missing/frame.png", kModel});
    status = waitForEnd(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"shot.png"});
    EXPECT_EQ(fileBytes(folder / "shot.png"), newer);
    fs::remove_all(folder);
}

namespace {

// Files below `folder` (in its subfolders too) whose names start with `prefix`.
int filesBelow(const fs::path& folder, const std::string& prefix) {
    int count = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file() && e.path().filename().string().starts_with(prefix)) ++count;
    }
    return count;
}

}  // namespace

// A longer sequence stopped part-way over an older, complete one: every older frame is as it
// was, and nothing of the stopped run is left.
TEST(HeadlessRuns, AnInterruptedSequenceLeavesTheOlderOneAsItWas) {
    const TempFolder folder;
    const std::string pattern = (folder.path / "f_%04d.png").string();
    ASSERT_EQ(run({"--record", pattern, "--frames", "12", kModel}).code, 0);
    const std::vector<std::string> names = folder.entries();
    ASSERT_EQ(names.size(), 12u);
    std::vector<std::string> older;
    for (const std::string& name : names) older.push_back(fileBytes(folder.path / name));

    // Another technique, so that every new frame differs from the older one.
    const pid_t pid =
        start(folder.path, {"--record", pattern, "--frames", "256", "--keys", "Space", kModel});
    ASSERT_TRUE(waitUntilCatchingInterrupts(pid));
    // On until the run has drawn more frames than the older sequence has, wherever it keeps
    // them.
    for (int i = 0;
         i < 1000 && filesBelow(folder.path, "f_") < 25 && !fs::exists(folder.path / "f_0013.png");
         ++i) {
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGINT);
    const int status = waitForEnd(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(folder.entries(), names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(fileBytes(folder.path / names[i]), older[i]) << names[i];
    }
}

// Killed outright, a recording cannot clean up; whatever it leaves is removed by the next
// output into that folder.
TEST(HeadlessRuns, WhatAKilledRecordingLeavesGoesWithTheNextOutput) {
    const TempFolder folder;
    for (const char* out : {"turn.mp4", "f_%d.png"}) {
        SCOPED_TRACE(out);
        const pid_t pid = start(folder.path, {"--record", out, "--frames", "1000000", kModel});
        ASSERT_TRUE(waitUntilCatchingInterrupts(pid));
        std::this_thread::sleep_for(300ms);  // into the frames
        kill(pid, SIGKILL);
        ASSERT_EQ(waitFor(pid), 128 + SIGKILL);
    }
    const ProgramRun next = run({"--snapshot", "shot.png", kModel}, folder.path);
    ASSERT_EQ(next.code, 0) << next.errors;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"shot.png"});
}

// Each failure to write names the file (or the folder) and the system's reason, before any
// frame is drawn where the folder itself takes no file.
TEST(HeadlessRuns, AWriteFailureNamesTheFileAndTheSystemsReason) {
    const TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    std::vector<Case> cases = {
        {{"--thumbnail", kModel, "/dev/full", "64"},
         "quintarra: cannot write /dev/full: No space left on device\n"},
        {{"--snapshot", "/dev/full", kModel},
         "quintarra: cannot write /dev/full: No space left on device\n"},
        // sysfs takes no new file or folder, whoever asks.
        {{"--record", "/sys/f_%d.png", "--frames", "1000000", kModel},
         "quintarra: cannot record to /sys/f_%d.png: cannot write into /sys: "},
        {{"--thumbnail", kModel, "/sys/preview.png", "64"},
         "quintarra: cannot write /sys/preview.png: "},
    };
    if (geteuid() != 0) {  // root writes into a read-only folder all the same
        const fs::path locked = folder.path / "locked";
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms(0555));
        cases.push_back(
            {{"--thumbnail", kModel, (locked / "p.png").string(), "64"},
             "quintarra: cannot write " + (locked / "p.png").string() + ": Permission denied\n"});
        cases.push_back({{"--record", (locked / "f_%d.png").string(), kModel},
                         "quintarra: cannot record to " + (locked / "f_%d.png").string() +
                             ": cannot write into " + locked.string() + ": Permission denied\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.code, 1);
        if (c.says.ends_with('\n')) {
            EXPECT_EQ(r.errors, c.says);
        } else {
            // One line: these words, then a reason of the system's.
            EXPECT_EQ(r.errors.rfind(c.says, 0), 0u) << r.errors;
            EXPECT_GT(r.errors.size(), c.says.size() + 1) << r.errors;
            EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
        }
    }
}

TEST(HeadlessRuns, TheBenchTimesTheGridWhenTheKeysShowIt) {
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(threads);
        const ProgramRun plain = run({"--bench", "--frames", "2", "--threads", threads, kModel});
        const ProgramRun grid =
            run({"--bench", "--frames", "2", "--keys", "F8", "--threads", threads, kModel});
        ASSERT_EQ(plain.code, 0) << plain.errors;
        ASSERT_EQ(grid.code, 0) << grid.errors;
        EXPECT_EQ(plain.output.find("grid "), std::string::npos);
        // After the fourteen techniques' lines, before the clears.
        const std::size_t at = grid.output.find("\ngrid median_ms ");
        ASSERT_NE(at, std::string::npos) << grid.output;
        EXPECT_LT(grid.output.find("\nmode 13 "), at);
        EXPECT_GT(grid.output.find("\nclears "), at);
    }
}

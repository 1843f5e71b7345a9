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

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kModel = QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds";

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh, empty folder for one run.
fs::path freshFolder() {
    const fs::path folder =
        fs::temp_directory_path() / ("quintarra_headless_" + std::to_string(getpid()));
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

    // The frame buffer's folder is missing: that image fails, the other is still written.
    fs::remove(folder / "shot.png");
    fs::remove(folder / "frame.png");
    pid = start(folder, {"--snapshot", "shot.png", "--framebuffer", "missing/frame.png", kModel});
    status = waitForEnd(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"shot.png"});
    fs::remove_all(folder);
}

/*
 * Runs the built program as a child process in a folder of its own, then judges it by its exit
 * code and by the files it leaves there. The interrupt test polls until the child has its signal
 * handlers, sends the signal and waits with a time limit, so a run that hangs fails and does not
 * block the suite. The snapshot test lets the program finish and then checks which images exist.
 */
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kModel = QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds";

// Starts the program in `folder` with its output thrown away.
pid_t start(const fs::path& folder, const std::vector<std::string>& args) {
    // The parent returns at once with the child's id, or -1 if fork failed; the rest runs in the
    // child.
    pid_t pid = fork();
    if (pid != 0) return pid;
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(QUINTARRA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUINTARRA_BINARY, argv.data());
    // _exit skips the exit handlers and stream buffers copied from the test process. 127 marks a
    // failed exec, as 126 above marks a failed chdir.
    _exit(127);
}

// True once the process catches both SIGINT and SIGTERM (its SigCgt mask says so), so a
// signal sent now tests the program's handling, not the default action.
bool catchesInterrupts(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        // Signal n is bit n - 1 of the hexadecimal mask: SIGINT (2) gives 0x2 and SIGTERM (15)
        // gives 0x4000, so both bits of 0x4002 must be set. The 7 skips "SigCgt:".
        const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
        const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
        return (mask & wanted) == wanted;
    }
    // Also reached when the status file cannot be opened, for instance because the process is
    // gone.
    return false;
}

// Waits up to 10 s for the process to end; its wait status, or -1 if it is still running.
int waitForEnd(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    // This second wait collects the killed child, so no zombie stays behind.
    waitpid(pid, nullptr, 0);
    return -1;
}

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

std::string contentOf(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(HeadlessRuns, InterruptedTheyEndWithTheSignalsCodeAndLeaveNoOutput) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int signal;
        // 128 plus the signal number, as shells report it: 128 + 2 = 130 for SIGINT, 128 + 15 =
        // 143 for SIGTERM.
        int code;
    };
    // A million frames keep the run busy long enough for the signal to arrive in the middle of it.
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
        for (int i = 0; i < 1000 && !catchesInterrupts(pid); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(catchesInterrupts(pid));
        std::this_thread::sleep_for(300ms);  // into the frames
        kill(pid, c.signal);
        const int status = waitForEnd(pid);

        ASSERT_NE(status, -1) << "still running 10 s after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"shot.png"});
        EXPECT_EQ(contentOf(folder / "shot.png"), "older");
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
    EXPECT_EQ(contentOf(folder / "shot.png").substr(0, 4), "\x89PNG");

    // The frame buffer's folder is missing: that image fails, the other is still written.
    fs::remove(folder / "shot.png");
    // Both images are removed so that the next listing shows what the second run wrote.
    fs::remove(folder / "frame.png");
    pid = start(folder, {"--snapshot", "shot.png", "--framebuffer", "missing/frame.png", kModel});
    status = waitForEnd(pid);
    ASSERT_TRUE(WIFEXITED(status));
    // One failed image is enough for exit code 1, though the other was written.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"shot.png"});
    fs::remove_all(folder);
}

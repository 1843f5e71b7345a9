// Outputs written aside: what a killed run leaves is removed by the next output in its
// folder, and files that replace others together do so all at once or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/output_file.h"
#include "export/output_file_testing.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The id of a process that has ended (and been reaped).
long deadProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return long(pid);
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string textOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(OutputFile, TheNextOutputRemovesOnlyWhatKilledRunsLeft) {
    const TempFolder folder;
    const fs::path& dir = folder.path;
    const std::string dead = std::to_string(deadProcess());
    // Left by killed runs: a file, and a staging folder with a frame in it.
    writeText(dir / ("shot.png.quintarra-" + dead + "-0.part"), "half");
    fs::create_directory(dir / (".quintarra-" + dead + "-1.part"));
    writeText(dir / (".quintarra-" + dead + "-1.part") / "f_1.png", "frame");
    // Still in use: a live process's, and one whose lock is held (as by a process of another
    // PID namespace, whose id means nothing here).
    const std::string live = "a.png.quintarra-1-0.part";
    writeText(dir / live, "live");
    const std::string locked = "b.png.quintarra-" + dead + "-2.part";
    writeText(dir / locked, "locked");
    const int held = open((dir / locked).c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Not this program's pattern at all.
    const std::vector<std::string> others = {"notes.part", "c.png." + dead + ".part",
                                             "d.quintarra-x-1.part", "e.quintarra-" + dead + "-1"};
    for (const std::string& name : others) writeText(dir / name, "other");

    PendingOutput pending;
    ASSERT_TRUE(beginOutput((dir / "new.png").c_str(), pending));
    close(held);
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {live, locked});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
}

// Unnamed where the file system allows, so that a kill leaves nothing at all; elsewhere
// named and locked. Either way it replaces the file only when committed.
TEST(OutputFile, ATemporaryFileReplacesTheFileOnlyWhenCommitted) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed where it can be");
        // Off again however the test ends, for the tests after it.
        const struct Named {
            explicit Named(bool on) { useNamedTemporaries(on); }
            ~Named() { useNamedTemporaries(false); }
        } way(named);
        const TempFolder folder;
        const fs::path out = folder.path / "out.txt";
        writeText(out, "older");
        fs::permissions(out, fs::perms(0640));
        {
            PendingOutput pending;
            ASSERT_TRUE(beginOutput(out.c_str(), pending));
            writeText(pending.temporary, "newer");
            if (named) {
                ASSERT_FALSE(pending.unnamed);
                const std::string part = fs::path(pending.temporary).filename();
                EXPECT_EQ(part.rfind("out.txt.quintarra-" + std::to_string(getpid()) + "-", 0), 0u)
                    << part;
                EXPECT_EQ(folder.entries(), (std::vector<std::string>{"out.txt", part}));
                const int other = open(pending.temporary, O_RDONLY);
                EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "not locked";
                close(other);
            } else if (pending.unnamed) {
                EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
            }
            // Dropped unfinished.
        }
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
        EXPECT_EQ(textOf(out), "older");

        PendingOutput pending;
        ASSERT_TRUE(beginOutput(out.c_str(), pending));
        writeText(pending.temporary, "newer");
        ASSERT_TRUE(commitOutput(pending));
        EXPECT_EQ(textOf(out), "newer");
        EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms(0640));
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
    }
}

// The second of two files cannot take its place: the first goes back to what it held.
TEST(OutputFile, FilesCommittedTogetherAllReplaceTheirsOrNoneDoes) {
    const TempFolder folder;
    const fs::path first = folder.path / "first.txt", second = folder.path / "second.txt";
    writeText(first, "older first");
    PendingOutput a, b;
    ASSERT_TRUE(beginOutput(first.c_str(), a));
    ASSERT_TRUE(beginOutput(second.c_str(), b));
    writeText(a.temporary, "newer first");
    writeText(b.temporary, "newer second");
    fs::create_directory(second);  // taken meanwhile
    PendingOutput* both[] = {&a, &b};
    char error[512] = "";
    EXPECT_FALSE(commitOutputs(both, 2, error, sizeof error));
    EXPECT_EQ(std::string(error), second.string() + ": Is a directory");
    EXPECT_EQ(textOf(first), "older first");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"first.txt", "second.txt"}));

    fs::remove(second);
    ASSERT_TRUE(beginOutput(first.c_str(), a));
    ASSERT_TRUE(beginOutput(second.c_str(), b));
    writeText(a.temporary, "newer first");
    writeText(b.temporary, "newer second");
    ASSERT_TRUE(commitOutputs(both, 2, error, sizeof error)) << error;
    EXPECT_EQ(textOf(first), "newer first");
    EXPECT_EQ(textOf(second), "newer second");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"first.txt", "second.txt"}));
}

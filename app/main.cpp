#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/bench_mode.h"
#include "app/cli.h"
#include "app/run.h"
#include "app/thumbnail_mode.h"
#include "pipeline/frame.h"
#include "pipeline/worker_pool.h"
#ifdef QUINTARRA_RECORDER
#include "record/record.h"
#endif

#ifndef QUINTARRA_VERSION
#define QUINTARRA_VERSION "unknown"
#endif

#ifndef QUINTARRA_RECORDER
namespace {

// --record runs in quintarra-record, the one executable linked with the video libraries. It
// replaces this process, so the exit code, signals and output are its own. It sits beside
// this executable in the build tree and in the libexec folder once installed.
int handOverToRecorder(char** argv) {
    namespace fs = std::filesystem;
    std::error_code error;
    // With an error_code given, a failed read_symlink yields an empty path instead of throwing, so
    // the error can be tested after parent_path.
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) {
        std::fprintf(stderr,
                     "quintarra: cannot record: this program's own folder is unknown (%s)\n",
                     error.message().c_str());
        return 1;
    }
    const fs::path beside = folder / "quintarra-record";
    // lexically_normal folds any ".." in the text without looking at the disk.
    const fs::path installed = (folder / QUINTARRA_INSTALLED_RECORDER).lexically_normal();
    for (const fs::path& recorder : {beside, installed}) {
        // execv returns only on failure. ENOENT moves on to the next place; any other error, such
        // as EACCES, ends the search and is reported.
        execv(recorder.c_str(), argv);
        if (errno != ENOENT) {
            std::fprintf(stderr, "quintarra: %s: cannot run the recorder: %s\n", recorder.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    std::fprintf(stderr, "quintarra: cannot record: the recorder is missing (neither %s nor %s)\n",
                 beside.c_str(), installed.c_str());
    return 1;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    static CommandLine commandLine;
    char error[4096] = "";
    if (!parseCommandLine(argc, argv, commandLine, error, sizeof error)) {
        printUsageError(error);
        return 2;
    }
    // The modes that draw frames draw them with every processor unless told otherwise; one
    // thread draws as the program always has.
    const RunMode mode = commandLine.mode;
    bool draws = mode != RunMode::Help && mode != RunMode::Version && mode != RunMode::Info;
#ifndef QUINTARRA_RECORDER
    draws = draws && mode != RunMode::Record;  // the recorder draws them
#endif
    if (draws) {
        const int threads = commandLine.threads > 0 ? commandLine.threads : usableProcessors();
        if (!setFrameThreads(threads)) {
            std::fprintf(stderr, "quintarra: %d threads cannot be started; drawing with one\n",
                         threads);
        }
    }
    switch (commandLine.mode) {
        case RunMode::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case RunMode::Version:
            std::printf("quintarra %s\n", QUINTARRA_VERSION);
            return 0;
        case RunMode::Info:
            return runInfo(commandLine);
        case RunMode::Snapshot:
            return runSnapshot(commandLine);
        case RunMode::Thumbnail:
            return runThumbnail(commandLine);
        case RunMode::Record:
#ifdef QUINTARRA_RECORDER
            return runRecord(commandLine);
#else
            return handOverToRecorder(argv);
#endif
        case RunMode::Bench:
            return runBench(commandLine);
        case RunMode::Demo:
            runDemo(commandLine);
    }
    return 0;
}

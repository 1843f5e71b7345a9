#include <cstdio>

#include "app/bench_mode.h"
#include "app/cli.h"
#include "app/run.h"
#include "app/thumbnail_mode.h"

#ifndef QUINTARRA_VERSION
#define QUINTARRA_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    static CommandLine commandLine;
    char error[256] = "";
    if (!parseCommandLine(argc, argv, commandLine, error, sizeof error)) {
        std::fprintf(stderr, "quintarra: %s\n%s", error, kUsage);
        return 2;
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
            return runRecord(commandLine);
        case RunMode::Bench:
            return runBench(commandLine);
        case RunMode::Demo:
            runDemo(commandLine);
    }
    return 0;
}

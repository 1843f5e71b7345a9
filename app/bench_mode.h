// --bench: frame times of every mode, headless.
#pragma once

#include "app/cli.h"

// Start-up, the scripted events, then N frames (default 256, one full turn) in each of
// the fourteen modes; one line per mode on stdout, and one for the grid's frames when the
// events show the grid. Returns the exit code.
int runBench(const CommandLine& commandLine);

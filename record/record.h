// --record: the one mode that links the video encoders, built into quintarra-record alone.
#pragma once

#include "app/cli.h"

// Headless: start-up, the scripted events, N frames encoded into a clip as they are drawn,
// with progress on stderr. Returns the exit code.
int runRecord(const CommandLine& commandLine);

// The program's ways of running, chosen by the command line.
#pragma once

#include "app/cli.h"
#include "app/model_file.h"

// The interactive demo: window, model (from the command line or the open dialog), scene,
// then the frame loop until Escape or the window is closed. Never returns.
[[noreturn]] void runDemo(const CommandLine& commandLine);
// Headless: start-up, the scripted events, N frames, then the window image (and the frame
// buffer) written as PNG. Returns the exit code.
int runSnapshot(const CommandLine& commandLine);
// Prints what the model holds. Returns the exit code.
int runInfo(const CommandLine& commandLine);

// Renders, presents, sleeps 2 ms and handles at most one event, until a quit. With
// `watchModel`, the shown model file is read again once it changed on disk and has been
// quiet for a while (app/file_watch.h), in the place of that frame's event.
[[noreturn]] void runFrameLoop(bool watchModel);
// Releases the window and ends the process with `code`.
[[noreturn]] void exitApplication(int code);

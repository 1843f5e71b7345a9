// The program's ways of running, chosen by the command line.
#pragma once

#include "app/cli.h"

// The interactive demo: window, model (from the command line or the open dialog), scene,
// then the frame loop until Escape or the window is closed. Never returns.
[[noreturn]] void runDemo(const CommandLine& commandLine);
// Headless: start-up, the scripted events, N frames, then the window image (and the frame
// buffer) written as PNG. Returns the exit code.
int runSnapshot(const CommandLine& commandLine);
// Loads the command line's model as every mode does (3DS reader or importer, --fit); on
// failure says why on stderr and returns false, for the headless modes' exit code 1.
bool readModelOrSay(const CommandLine& commandLine);
// Prints what the model holds. Returns the exit code.
int runInfo(const CommandLine& commandLine);

// What the command line sets of the start: --technique, --spin, --up and --view, before
// the scene is prepared (a fitted view is fitted to the prepared mesh).
void applyViewOptions(const CommandLine& commandLine);
// The headless window and the command line's model read into memory. On failure says why
// on stderr, with nothing left open, and returns false (exit code 1).
bool startHeadless(const CommandLine& commandLine);
// The scene prepared, the fixed seed taken and the scripted events applied, in that order.
void prepareScriptedScene(const CommandLine& commandLine);
// Renders, presents, sleeps 2 ms and handles at most one event, until a quit. With
// `watchModel`, the shown model file is read again once it changed on disk and has been
// quiet for a while (app/file_watch.h), in the place of that frame's event.
[[noreturn]] void runFrameLoop(bool watchModel);
// Releases the window and ends the process with `code`.
[[noreturn]] void exitApplication(int code);

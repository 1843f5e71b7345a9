// Progress of long headless work on a stream: a bar redrawn in place on a terminal,
// nothing until the summary line otherwise (a log or a pipe keeps one line).
#pragma once

#include <cstdio>

#include "app/stopwatch.h"

class ProgressBar {
   public:
    // `total` steps; the bar is drawn only when `out` is a terminal.
    ProgressBar(std::FILE* out, int total);
    // `done` steps finished so far; redraws at most ten times a second, and at the end.
    void update(int done);
    // Takes the bar off the terminal's line.
    void clear();
    // Clears the bar and prints `line` (one line, no newline needed).
    void finish(const char* line);
    // Seconds since construction.
    double elapsedSeconds() const;

   private:
    std::FILE* out_;
    int total_;
    bool terminal_;
    int columns_ = 80;
    Stopwatch sinceStart_, sinceDrawn_;
    bool drawn_ = false;
};

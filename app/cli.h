// The command line: one table of options (app/cli.cpp), parsed strictly. Options come in
// any order, each at most once; numbers are digits only (a decimal point only for --scale);
// anything else is a usage error that names its option.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/view_turn.h"
#include "platform/platform.h"

enum class RunMode : uint8_t { Demo, Snapshot, Record, Info, Bench, Thumbnail, Help, Version };

constexpr int kMaxScriptedEvents = 4096;
// The sides --thumbnail accepts; file managers ask for 128 to 1024.
constexpr int kMinThumbnailSize = 8;
constexpr int kMaxThumbnailSize = 2048;

struct CommandLine {
    RunMode mode = RunMode::Demo;
    const char* model = nullptr;            // MODEL, or none
    bool fit = false;                       // --fit: fit models larger than the Mesh into it
    bool full = false;                      // --full: read a .3ds file whole
    bool materials = false;                 // --materials: start with M on
    const char* snapshotPath = nullptr;     // --snapshot OUT.png
    const char* framebufferPath = nullptr;  // --framebuffer FB.png
    const char* thumbnailPath = nullptr;    // --thumbnail MODEL OUT.png SIZE
    int thumbnailSize = 0;
    const char* recordPath = nullptr;  // --record OUT
    int fps = 0;                       // --fps F; 0 means 60
    double scale = 1.0;                // --scale K
    bool recordWindow = false;         // --window: the window image, not the frame
    int frames = 0;                    // --frames N; 0 means the mode's default
    bool grid = false;                 // --grid: the grid view from the start
    int seed = -1;                     // --seed S; -1 when not given
    int technique = -1;                // --technique N|WORD; -1 when not given
    Spin spin = Spin::Tumble;          // --spin
    UpAxis up = kDefaultUpAxis;        // --up AXIS
    bool spinGiven = false;            // --spin given: a preview turns by it
    bool upGiven = false;              // --up given: a preview stands on it
    bool fitView = false;              // --view fit
    bool noWatch = false;              // --no-watch: the shown file is not read again
    int threads = 0;                   // --threads N; 0: the processors the process may use
    int eventCount = 0;                // --keys LIST, in order
    platform::Event events[kMaxScriptedEvents];
};

// Fills `out` from argv. On a usage error returns false with one line in `error` that
// starts with the option it is about (no newline); the caller prints it and
// kUsageHint and exits 2.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, char* error,
                      std::size_t errorSize);

// Appends the events of a comma-separated LIST: key names (Space Tab F1 .. F8 Plus Minus
// Up) and mouse events Press@X:Y, Move@X:Y, Release@X:Y in client coordinates, which
// must lie inside the 1200 x 705 window. What --keys does with its value.
bool parseEventList(const char* list, CommandLine& out, char* error, std::size_t errorSize);

// Prints "quintarra: LINE" and kUsageHint on stderr: what every usage error shows.
void printUsageError(const char* line);

// The usage text (--help).
extern const char kUsage[];
// The line after a usage error.
extern const char kUsageHint[];

// The command line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

enum class RunMode : uint8_t { Demo, Snapshot, Record, Info, Bench, Thumbnail, Help, Version };

constexpr int kMaxScriptedEvents = 4096;
// The sides --thumbnail accepts; file managers ask for 128 to 1024.
constexpr int kMinThumbnailSize = 8;
constexpr int kMaxThumbnailSize = 2048;

struct CommandLine {
    RunMode mode = RunMode::Demo;
    const char* model = nullptr;            // MODEL, or none
    bool fit = false;                       // --fit: fit .3ds files larger than the store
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
    bool fixedSeed = false;            // --seed S
    uint16_t seed = 0;
    int eventCount = 0;  // --keys LIST, in order
    platform::Event events[kMaxScriptedEvents];
};

// Fills `out` from argv. On a bad option, value or key name returns false with a
// one-line reason in `error`.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, char* error,
                      std::size_t errorSize);

// Appends the events of a comma-separated LIST: key names (Space Tab F1 .. F8 Plus Minus
// Up) and mouse events Press@X:Y, Move@X:Y, Release@X:Y in client coordinates, which
// must lie inside the 1200 x 705 window. What --keys does with its value.
bool parseEventList(const char* list, CommandLine& out, char* error, std::size_t errorSize);

// The usage text.
extern const char kUsage[];

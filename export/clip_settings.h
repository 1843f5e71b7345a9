// What every clip writer is given, and the time it reports.
#pragma once

#include <chrono>

#include "export/clip_path.h"

// Frames are 32-bit pixels: red in bits 16..23, green 8..15, blue 0..7.
struct ClipSettings {
    ClipFormat format = ClipFormat::Mp4;
    int sourceWidth = 0;  // pixels of each frame handed in
    int sourceHeight = 0;
    int sourcePitch = 0;  // pixels from one row to the next
    int fps = 60;
    double scale = 1.0;             // 0 < scale <= 1; PNG sequences take only 1
    const char* encoder = nullptr;  // another encoder of the format's container, or the usual
};

// Seconds the calling thread spent in each stage, summed over the frames so far, and the
// palette threads' own time, which runs beside it (so it is not part of its wall time).
struct ClipTimings {
    double convertSeconds = 0;  // scaling, colour conversion; for GIF, waiting for palettes
    double encodeSeconds = 0;   // compression, muxing and writing
    double paletteSeconds = 0;  // GIF palettes and dithering, summed over the palette threads
    int paletteThreads = 0;     // known once the clip is finished
};

// Adds the time between its construction and its destruction to one of the timings.
class StageTimer {
   public:
    explicit StageTimer(double& total) : total_(total), start_(Clock::now()) {}
    ~StageTimer() { total_ += std::chrono::duration<double>(Clock::now() - start_).count(); }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

   private:
    using Clock = std::chrono::steady_clock;
    double& total_;
    Clock::time_point start_;
};

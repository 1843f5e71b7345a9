// A clip as one PNG file per frame, the exact pixels, named by a pattern with one %d.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/clip_settings.h"

class PngSequenceWriter {
   public:
    PngSequenceWriter() = default;
    ~PngSequenceWriter();  // abandons the sequence unless it was finished
    PngSequenceWriter(const PngSequenceWriter&) = delete;
    PngSequenceWriter& operator=(const PngSequenceWriter&) = delete;

    // The calls of a clip writer (ClipWriter keeps them in order), each returning false with
    // a one-line reason on failure. open: takes the pattern (accepted by clipFormatFromPath)
    // and the frames' size, refuses a scale other than 1, and writes nothing yet. addFrame:
    // writes the next frame, numbered from 1, straight to its file. finish: keeps the frames
    // written, so that abandoning removes nothing from then on. abandon: removes every
    // frame written, unless finished.
    bool open(const char* pattern, const ClipSettings& settings, char* error,
              std::size_t errorSize);
    bool addFrame(const uint32_t* pixels, char* error, std::size_t errorSize);
    bool finish(char* error, std::size_t errorSize);
    void abandon();

    int width() const { return settings_.sourceWidth; }
    int height() const { return settings_.sourceHeight; }
    double storedFps() const { return settings_.fps; }
    const ClipTimings& timings() const { return timings_; }

   private:
    std::string pattern_;
    ClipSettings settings_;
    ClipTimings timings_;
    int frames_ = 0;  // files attempted, so that abandoning removes a failed one's remains
    bool finished_ = false;
};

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

    // Takes the pattern (accepted by clipFormatFromPath) and the frames' size; refuses a
    // scale other than 1. Writes nothing yet.
    bool open(const char* pattern, const ClipSettings& settings, char* error,
              std::size_t errorSize);
    // Writes the next frame, numbered from 1, straight to its file.
    bool addFrame(const uint32_t* pixels, char* error, std::size_t errorSize);
    // Keeps the frames written: from now on abandoning removes nothing.
    bool finish(char* error, std::size_t errorSize);
    // Removes every frame written, unless finished.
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

// A clip as one PNG file per frame, the exact pixels, named by a pattern with one %d.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/clip_settings.h"
#include "export/output_file.h"

class PngSequenceWriter {
   public:
    PngSequenceWriter() = default;
    ~PngSequenceWriter();  // abandons the sequence unless it was finished
    PngSequenceWriter(const PngSequenceWriter&) = delete;
    PngSequenceWriter& operator=(const PngSequenceWriter&) = delete;

    // The calls of a clip writer (ClipWriter keeps them in order), each returning false with
    // a one-line reason on failure. The frames are written into a staging folder beside
    // their files and replace them only when the whole sequence is done, so an interrupted
    // or failed run leaves every older frame as it was. open: takes the pattern (accepted
    // by clipFormatFromPath) and the frames' size, refuses a scale other than 1, and makes
    // the staging folder (so a folder that takes no files fails here). addFrame: writes the
    // next frame, numbered from 1, into the staging folder. finish: moves every frame onto
    // its file together. abandon: removes the staging folder with the frames in it, unless
    // finished.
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
    // Frame `number`'s file and its name in the staging folder.
    bool frameNames(int number, char (&staged)[kOutputPathCapacity],
                    char (&file)[kOutputPathCapacity]) const;

    std::string pattern_;
    ClipSettings settings_;
    ClipTimings timings_;
    StagingFolder staging_;
    int frames_ = 0;  // frames written into the staging folder
    bool finished_ = false;
};

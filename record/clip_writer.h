// Clips of 32-bit frames (red in bits 16..23, green 8..15, blue 0..7): H.264 in MP4, VP9 in
// WebM, an animated GIF with a palette per frame, or one PNG per frame. The format picks
// the writer once, when the clip is opened.
//
// Call order: open; then addFrame for each frame; then finish. open must succeed before
// addFrame or finish will do anything. After a failed addFrame or finish, or after
// abandon, only abandon and another open do anything: every other call returns false
// with the reason "the clip is not open" (or "... has failed"), and touches no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "export/clip_settings.h"
#include "export/png_sequence_writer.h"
#include "record/ffmpeg_clip_writer.h"

// One clip being written; not copyable, as neither writer is. A clip that is not finished
// is removed when abandoned or destroyed; a finished one replaces whatever OUT held only
// once it is complete.
class ClipWriter {
   public:
    // Abandons any clip begun before, checks the settings, the folder and the encoder, and
    // creates the output. On failure returns false with a one-line reason in `error` and
    // leaves nothing behind.
    bool open(const char* path, const ClipSettings& settings, char* error, std::size_t errorSize);
    // Encodes one frame of the source size.
    bool addFrame(const uint32_t* pixels, char* error, std::size_t errorSize);
    // Drains the encoders, completes the file and moves it into place.
    bool finish(char* error, std::size_t errorSize);
    // Removes what was written so far; nothing once finished. Safe to call at any time.
    void abandon();

    // The size frames are stored at (4:2:0 video pads odd sizes with one black row or
    // column), and the stored frame rate (a GIF's delays are whole hundredths of a second);
    // all 0 while no clip is open or finished.
    int width() const;
    int height() const;
    double storedFps() const;
    const ClipTimings& timings() const;

   private:
    enum class Phase : uint8_t { Closed, Open, Failed, Finished };
    bool usable(char* error, std::size_t errorSize) const;
    void reset();

    std::variant<std::monostate, PngSequenceWriter, FfmpegClipWriter> writer_;
    Phase phase_ = Phase::Closed;
};

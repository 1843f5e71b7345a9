// Clips of 32-bit frames (red in bits 16..23, green 8..15, blue 0..7): H.264 in MP4, VP9 in
// WebM, an animated GIF with a palette per frame, or one PNG per frame. Frames are encoded as
// they arrive; nothing is kept beyond the encoders' own buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

enum class ClipFormat : uint8_t { Mp4, Webm, Gif, PngSequence };

enum class ClipPathStatus : uint8_t {
    Ok,
    UnknownExtension,  // not .mp4, .webm, .gif, nor a .png pattern
    BadPattern,        // a % that is not the one frame number, or the number in a folder name
};

// The format OUT asks for: a name with one %d (or %0Nd) and .png is a PNG sequence,
// otherwise the extension decides, in any letter case.
ClipPathStatus clipFormatFromPath(const char* path, ClipFormat& format);
// The file name of frame `number` of a PNG sequence (the pattern already accepted).
void expandFramePattern(const char* pattern, int number, char* out, std::size_t outSize);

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

// One clip being written. A clip that is not finished is removed when abandoned or
// destroyed; a finished one replaces whatever OUT held only once it is complete.
class ClipWriter {
   public:
    ClipWriter();
    ~ClipWriter();
    ClipWriter(const ClipWriter&) = delete;
    ClipWriter& operator=(const ClipWriter&) = delete;

    // Checks the folder and the encoder and creates the output. On failure returns false
    // with a one-line reason in `error` and leaves nothing behind.
    bool open(const char* path, const ClipSettings& settings, char* error, std::size_t errorSize);
    // Encodes one frame of the source size.
    bool addFrame(const uint32_t* pixels, char* error, std::size_t errorSize);
    // Drains the encoders, completes the file and moves it into place.
    bool finish(char* error, std::size_t errorSize);
    // Removes what was written so far.
    void abandon();

    // The size frames are stored at (4:2:0 video pads odd sizes with one black row or
    // column), and the stored frame rate (a GIF's delays are whole hundredths of a second).
    int width() const;
    int height() const;
    double storedFps() const;
    const ClipTimings& timings() const;

    struct State;

   private:
    std::unique_ptr<State> state_;
};

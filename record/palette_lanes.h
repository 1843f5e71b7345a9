// GIF frames reduced to a palette of their own (with error-diffusion dithering) on several
// threads at once. Each frame's palette depends on that frame alone, so frame n goes to
// lane n mod L and the results, taken lane by lane in turn, come back in frame order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVFrame;

class PaletteLanes {
   public:
    PaletteLanes();
    ~PaletteLanes();  // stops the lanes and drops what they hold
    PaletteLanes(const PaletteLanes&) = delete;
    PaletteLanes& operator=(const PaletteLanes&) = delete;

    // Frames of sourceWidth x sourceHeight come out as width x height, paletted.
    bool open(int sourceWidth, int sourceHeight, int width, int height, int lanes, char* error,
              std::size_t errorSize);
    // Queues a copy of one frame of 32-bit pixels (`stride` bytes per row) with its timestamp.
    bool submit(const uint32_t* pixels, int stride, int64_t pts, char* error,
                std::size_t errorSize);
    // After the last frame: lets the lanes finish.
    void endInput();
    // The paletted result of the oldest frame not yet taken, waiting for it; the caller
    // frees it. Null when a lane failed (reason in `error`).
    AVFrame* take(char* error, std::size_t errorSize);

    // Frames submitted and not yet taken.
    int inFlight() const;
    int laneCount() const;
    // Time the lanes spent working, summed over them.
    double busySeconds() const;

    struct Lane;

   private:
    std::unique_ptr<Lane[]> lanes_;
    int laneCount_ = 0;
    int width_ = 0, height_ = 0;
    int64_t submitted_ = 0, taken_ = 0;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    bool ended_ = false;
};

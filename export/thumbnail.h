// File-manager previews: a rendered frame cropped to what was drawn, made square and
// scaled down by area averaging, transparent where nothing was drawn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/drawn_box.h"

// A rendered frame: colours (0x00RRGGBB, black where nothing was drawn) and depths, both
// width x height with row pitch `pitch`; a pixel was drawn when its depth is not
// `clearDepth`.
struct DrawnFrame {
    const uint32_t* pixels;
    const int32_t* depth;
    int32_t clearDepth;
    int width, height, pitch;
};

// The smallest box holding every drawn pixel: drawnBox over the depths.
PixelBox drawnBox(const DrawnFrame& frame);

// The side of the square a thumbnail is cut from: the box's longer side plus a margin of
// 1/32 of it on both ends, so the model does not touch the edges.
int thumbnailSquareSide(PixelBox box);

// Fills `out` (size x size, pitch size, alpha in bits 24..31) from the frame's square around
// `box`, the box centred in it: colour and coverage are area-scaled apart, so a pixel's alpha
// is the share of its area that was drawn and its colour the mean of the drawn part (the
// undrawn part, and all beyond the frame, counts as transparent).
void makeThumbnail(const DrawnFrame& frame, PixelBox box, uint32_t* out, int size);

enum class ThumbnailStatus : uint8_t { Ok, NothingDrawn, CannotWrite };

// makeThumbnail around drawnBox, written to `path` as an RGBA PNG. Nothing drawn writes no
// file; a file that cannot be written gives CannotWrite and the reason in `error`.
ThumbnailStatus writeThumbnail(const char* path, const DrawnFrame& frame, int size,
                               char* error = nullptr, std::size_t errorSize = 0);

// File-manager previews: a rendered frame cropped to what was drawn, made square and
// scaled down by area averaging.
#pragma once

#include <cstdint>

// A rectangle of pixels; width and height 0 when it holds none.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// The smallest box holding every pixel whose depth is not `clearDepth`, i.e. every pixel
// some face wrote.
PixelBox drawnBox(const int32_t* depth, int width, int height, int pitch, int32_t clearDepth);

// The side of the square a thumbnail is cut from: the box's longer side plus a margin of
// 1/32 of it on both ends, so the model does not touch the edges.
int thumbnailSquareSide(PixelBox box);

// Fills `out` (size x size, pitch size) with the frame's square around `box`: the box
// centred in it, the rest black (as is everything the square takes from outside the frame),
// then area-scaled to size x size.
void makeThumbnail(const uint32_t* frame, int frameWidth, int frameHeight, int pitch, PixelBox box,
                   uint32_t* out, int size);

enum class ThumbnailStatus : uint8_t { Ok, NothingDrawn, CannotWrite };

// makeThumbnail around drawnBox, written to `path` as PNG. Nothing drawn writes no file.
ThumbnailStatus writeThumbnail(const char* path, const uint32_t* frame, const int32_t* depth,
                               int frameWidth, int frameHeight, int pitch, int32_t clearDepth,
                               int size);

// Where a frame holds anything: the box around every word of an image that is not the
// image's clear word. The grid scales only that part of a frame into its tile, and
// thumbnails are cut around it.
#pragma once

#include <cstdint>

// A rectangle of pixels; width and height 0 when it holds none.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// The smallest box holding every word of `words` (width x height, row pitch `pitch`) that
// is not `clear`. Rows are read from both ends in groups of 16 words, so a drawn row is
// read only up to its first and last drawn words. Allocates nothing.
PixelBox drawnBox(const uint32_t* words, int width, int height, int pitch, uint32_t clear);

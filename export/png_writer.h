// PNG output of 32-bit images (red from bits 16..23, green 8..15, blue 0..7).
#pragma once

#include <cstdint>

// Writes a width x height RGB PNG; returns false when the file cannot be written.
bool writePng(const char* path, const uint32_t* pixels, int width, int height, int pitch);
// The same as RGBA, alpha from bits 24..31 (0 transparent, 255 opaque), colours not
// premultiplied.
bool writePngRgba(const char* path, const uint32_t* pixels, int width, int height, int pitch);

// PNG output of 32-bit images (red from bits 16..23, green 8..15, blue 0..7).
#pragma once

#include <cstddef>
#include <cstdint>

// Writes `pixels` (width x height, row pitch `pitch` pixels, the top byte ignored) to `path`
// as an 8-bit RGB PNG, in place: a caller that must not leave a partial file writes to a
// temporary one and renames it. Returns false when the file cannot be written, with the
// reason in `error` when one is given.
bool writePng(const char* path, const uint32_t* pixels, int width, int height, int pitch,
              char* error = nullptr, std::size_t errorSize = 0);
// The same as RGBA, alpha from bits 24..31 (0 transparent, 255 opaque), colours not
// premultiplied.
bool writePngRgba(const char* path, const uint32_t* pixels, int width, int height, int pitch,
                  char* error = nullptr, std::size_t errorSize = 0);

// The images of a model's look, decoded by stb_image in a sandboxed child (an image is as
// untrusted as the model that names it) and resampled there into a 512 x 512 texture.
#pragma once

#include <cstdint>
#include <span>

#include "raster/raster.h"

enum class ImageStatus : uint8_t {
    Ok,
    Missing,  // no such file, or not a regular file
    Broken,   // the decoder refused the bytes, or the child failed on them
};

// Decodes the image file at `path`, or the encoded image `bytes` when path is null, into
// `texels` (kMapTexels of 0x00RRGGBB, top row first), resampled as resampleImage does.
// `texels` is written only on Ok.
ImageStatus decodeImage(const char* path, std::span<const uint8_t> bytes, uint32_t* texels);

// A few words for the message.
const char* imageStatusText(ImageStatus status);

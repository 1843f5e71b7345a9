// The texture of a model's own look: its images resampled into blocks of the 512 x 512
// texture, one block per material, and its corners' coordinates placed in their blocks.
#pragma once

#include <cstdint>

#include "scene/types.h"

// The texture the blocks share: the maps' 512 x 512.
constexpr int kAtlasSize = 512;

// Resamples an image of 0x00RRGGBB texels (row pitch `width`, top row first) into
// outWidth x outHeight texels at `out` with row pitch `outPitch`. Per axis: where the image
// is larger, each texel is the area-weighted mean of the source texels it covers (a box
// over the source, so nothing aliases); where it is smaller, a linear blend of the two
// nearest source texels (a box would only repeat texels in blocks). Sizes of 0 do nothing.
void resampleImage(const uint32_t* image, int width, int height, uint32_t* out, int outWidth,
                   int outHeight, int outPitch);

// One material's square of the texture.
struct AtlasBlock {
    int x, y, size;  // texels
};
// Block `index` of `count` (1 and up): a k x k grid, k = ceil(sqrt(count)), row by row.
// One material gets the whole texture.
AtlasBlock atlasBlock(int index, int count);

// The texel coordinates of a face's three corners inside `block`, from their u, v (v up,
// one unit across the image). The face is moved by whole images so that its smallest u
// and v lie in 0..1, as a repeating image would show it; what then lies past 1 is held at
// the block's edge. Rows run down the image, so v = 1 is the block's top row.
void placeFaceInBlock(const float uv[6], const AtlasBlock& block, TexCoord out[3]);
// The centre texel of `block`, for the corners of a face without coordinates.
TexCoord blockCentre(const AtlasBlock& block);

// The surface texture and the height map, both made here rather than loaded.
#pragma once

#include <cstdint>

// Red and white vertical stripes, 16 texels wide; white texels carry 0xFF in the top byte.
void makeStripeTexture();
// The built-in shape's triangles in green on white (top byte 0), drawn with the plain
// line into the texture as a target of its own (pitch 512).
void makeWireframeTexture();
// The texture replaced by 512 x 512 texels given by the caller (a model's own look).
void setTexture(const uint32_t* texels);
// Noise from the generator (fromTexture false) or the texture's brightness, then four
// in-place smoothing passes that wrap on the linear index.
void makeHeightMap(bool fromTexture);

// The first step of makeHeightMap alone: one generator draw 0..254 per texel in index
// order, or (blue + green + red) / 3 of each texel. No smoothing.
void fillHeightMap(bool fromTexture);
// `passes` in-place passes over a 512 x 512 map: each height becomes the sum of its four
// neighbours (left, right, up, down, wrapping on the linear index) shifted right by two.
void smoothHeights(uint8_t* heights, int passes);

const uint32_t* texture();   // 512 x 512, index y * 512 + x
const uint8_t* heightMap();  // 512 x 512, same order
// The texture and the height map all zero, as at process start (for tests and repeated
// runs in one process).
void resetTextures();

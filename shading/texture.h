// The surface texture and the height map, both made here rather than loaded.
#pragma once

#include <cstdint>

// Red and white vertical stripes, 16 texels wide; white texels carry 0xFF in the top byte.
void makeStripeTexture();
// The built-in shape's triangles in green on white, drawn with the plain line.
void makeWireframeTexture();
// Noise from the generator (fromTexture false) or the texture's brightness, then four
// in-place smoothing passes that wrap on the linear index.
void makeHeightMap(bool fromTexture);

const uint32_t* texture();  // 512 x 512, index y * 512 + x
const uint8_t* heightMap();  // 512 x 512, same order

#include "shading/texture.h"

#include "shading/lightmaps.h"

namespace {
alignas(16) uint32_t texels[kMapTexels];
alignas(16) uint8_t heights[kMapTexels];
}  // namespace

void makeStripeTexture() {}
void makeWireframeTexture() {}
void makeHeightMap(bool) {}
const uint32_t* texture() { return texels; }
const uint8_t* heightMap() { return heights; }

#include "shading/lightmaps.h"

namespace {
alignas(16) uint32_t diffuse[kMapTexels];
alignas(16) uint32_t highlight[kMapTexels];
}  // namespace

uint32_t lightColour(const Light&, double) { return 0; }
void buildDiffuseMap() {}
void buildHighlightMap() {}
const uint32_t* diffuseMap() { return diffuse; }
const uint32_t* highlightMap() { return highlight; }
TexCoord mapCoordFromNormal(Float3) { return {255, 255}; }

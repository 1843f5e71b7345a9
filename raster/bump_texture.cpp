#include "raster/triangles.h"

void drawBumpTextureTriangle(const BumpTextureVertex*, const uint32_t*, const uint8_t*,
                             const uint32_t*, RenderTarget) {}

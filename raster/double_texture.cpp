#include "raster/triangles.h"

void drawDoubleTextureTriangle(const BumpVertex*, const uint32_t*, const uint32_t*, RenderTarget) {}

#include "raster/triangles.h"

void drawBumpTriangle(const BumpVertex*, const uint32_t*, const uint8_t*, RenderTarget) {}

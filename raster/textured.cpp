#include "raster/triangles.h"

void drawTexturedTriangle(const TexturedVertex*, const uint32_t*, RenderTarget) {}

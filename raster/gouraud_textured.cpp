#include "raster/triangles.h"

void drawGouraudTexturedTriangle(const GouraudTexturedVertex*, const uint32_t*, RenderTarget) {}

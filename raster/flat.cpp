#include "raster/triangles.h"

void drawFlatTriangle(const FlatVertex*, uint32_t, RenderTarget) {}
void drawFlatTriangleFloatDepth(const FlatFloatVertex*, uint32_t, RenderTarget) {}

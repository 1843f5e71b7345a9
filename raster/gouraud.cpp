#include "raster/triangles.h"

void drawGouraudTriangle(const GouraudVertex*, RenderTarget) {}

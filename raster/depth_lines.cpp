#include "raster/lines.h"

void drawGouraudLine(const GouraudLineEnd&, const GouraudLineEnd&, RenderTarget) {}
void drawTexturedLine(const TexturedLineEnd&, const TexturedLineEnd&, const uint32_t*,
                      RenderTarget) {}

#include "pipeline/setup.h"

void setUpFace(const ProjectedFace&, RenderMode) {}
uint32_t flatFaceColour(Float3, Float3, Float3) { return 0xFF000000u; }

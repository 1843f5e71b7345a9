#include "shading/lights.h"

namespace {
Light records[kLightCount];
}

const Light* lights() { return records; }
void resetLights() {}
void drawRandomLights(uint16_t) {}
void normaliseLightDirections() {}

#include "shading/trail.h"

void trailPass(uint32_t*, uint32_t) {}
void trailPassScalar(uint32_t*, uint32_t) {}

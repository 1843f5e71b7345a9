#include "raster/lines.h"

namespace {
LineTarget current{frameBuffer(), kFrameWidth};
}

LineTarget lineTarget() { return current; }
void setLineTarget(LineTarget target) { current = target; }
void resetLineTarget() { current = {frameBuffer(), kFrameWidth}; }
void fillRun(int32_t, int32_t, int32_t) {}
void drawPlainLine(int32_t, int32_t, int32_t, int32_t) {}

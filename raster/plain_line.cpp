#include "raster/lines.h"

namespace {

LineTarget current{frameBuffer(), kFrameWidth};

// Columns in 16.16; the start sits just under half a column so that its integer part is
// the column nearest to the endpoint.
constexpr int kLineFrac = 16;
constexpr int32_t kLineStartBias = 0x7FFF;

}  // namespace

LineTarget lineTarget() {
    return current;
}
void setLineTarget(LineTarget target) {
    current = target;
}
void resetLineTarget() {
    current = {frameBuffer(), kFrameWidth};
}

void fillRun(int32_t xa, int32_t xb, int32_t y) {
    int32_t lo = xa < xb ? xa : xb;
    int32_t hi = xa < xb ? xb : xa;
    uint32_t* row = current.pixels + int64_t(y) * current.pitch;
    if (lo == hi) {
        row[lo] = kPlainLineColour;
        return;
    }
    // The larger end is left out.
    for (int32_t x = lo; x < hi; ++x) row[x] = kPlainLineColour;
}

void drawPlainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (y1 == y2) {
        fillRun(x1, x2, y1);
        return;
    }
    int32_t xt = x1, yt = y1, xb = x2, yb = y2;
    if (y2 < y1) {
        xt = x2, yt = y2, xb = x1, yb = y1;
    }
    // Both end rows are drawn, and the step divides by that row count rather than by the
    // number of steps, so the line stops a little short of the bottom endpoint's column.
    int64_t rows = int64_t(yb) - yt + 1;
    int64_t step = (int64_t(xb) - xt) * (int64_t(1) << kLineFrac) / rows;
    int64_t p = int64_t(xt) * (int64_t(1) << kLineFrac) + kLineStartBias;
    for (int32_t y = yt; y <= yb; ++y) {
        // Each row gets the run from where the line enters it to where it leaves it.
        int64_t q = p + step;
        fillRun(int32_t(p >> kLineFrac), int32_t(q >> kLineFrac), y);
        p = q;
    }
}

#include "raster/lines.h"

namespace {

// Columns in 16.16; the start sits just under half a column so that its integer part is
// the column nearest to the endpoint.
constexpr int kLineFrac = 16;
constexpr int32_t kLineStartBias = 0x7FFF;

// Columns min(xa, xb) to max(xa, xb) - 1 of a row, or the one column when they are equal:
// either way the smaller column is set.
void runInRow(uint32_t* row, int32_t xa, int32_t xb) {
    const int32_t lo = xa < xb ? xa : xb;
    const int32_t hi = xa < xb ? xb : xa;
    row[lo] = kPlainLineColour;
    for (int32_t x = lo + 1; x < hi; ++x) row[x] = kPlainLineColour;
}

}  // namespace

void drawPlainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineTarget target) {
    const int64_t pitch = target.pitch;
    if (y1 == y2) {
        runInRow(target.pixels + y1 * pitch, x1, x2);
        return;
    }
    int32_t xt = x1, yt = y1, xb = x2, yb = y2;
    if (y2 < y1) {
        xt = x2, yt = y2, xb = x1, yb = y1;
    }
    // Both end rows are drawn, and the step divides by that row count rather than by the
    // number of steps, so the line stops a little short of the bottom endpoint's column.
    const int64_t rows = int64_t(yb) - yt + 1;
    // The quotient in double, truncated, is the integer one: the dividend is below 2^48, so
    // the rounding error stays under 1 / rows, the least distance from a fraction to the
    // next whole quotient; and it divides in a fraction of the time.
    const int64_t step =
        int64_t(double((int64_t(xb) - xt) * (int64_t(1) << kLineFrac)) / double(rows));
    int64_t p = int64_t(xt) * (int64_t(1) << kLineFrac) + kLineStartBias;
    uint32_t* row = target.pixels + yt * pitch;
    for (int64_t left = rows; left > 0; --left, row += pitch) {
        // Each row gets the run from where the line enters it to where it leaves it.
        const int64_t q = p + step;
        runInRow(row, int32_t(p >> kLineFrac), int32_t(q >> kLineFrac));
        p = q;
    }
}

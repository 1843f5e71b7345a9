#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "raster/lines.h"

namespace {

// Columns in 16.16; the start sits just under half a column so that its integer part is
// the column nearest to the endpoint.
constexpr int kLineFrac = 16;
constexpr int64_t kOneColumn = int64_t(1) << kLineFrac;
constexpr int32_t kLineStartBias = 0x7FFF;

// Columns min(xa, xb) to max(xa, xb) - 1 of a row, or the one column when they are equal:
// either way the smaller column is set.
void runInRow(uint32_t* row, int32_t xa, int32_t xb) {
    const int32_t lo = xa < xb ? xa : xb;
    const int32_t hi = xa < xb ? xb : xa;
    row[lo] = kPlainLineColour;
    for (int32_t x = lo + 1; x < hi; ++x) row[x] = kPlainLineColour;
}

// The run from offset lo to hi - 1 (lo alone when hi <= lo), for runs of a known
// range of lengths: two stores of a fixed width, overlapping where the run is shorter than
// both, cover it without a loop whose length changes from row to row.
struct OnePixel {  // hi <= lo + 1
    static void run(uint32_t* pixels, int64_t lo, int64_t) { pixels[lo] = kPlainLineColour; }
};
struct UpToTwo {  // 1 <= hi - lo <= 2
    static void run(uint32_t* pixels, int64_t lo, int64_t hi) {
        pixels[lo] = kPlainLineColour;
        pixels[hi - 1] = kPlainLineColour;
    }
};
struct TwoToFour {  // 2 <= hi - lo <= 4
    static void run(uint32_t* pixels, int64_t lo, int64_t hi) {
        constexpr uint64_t kTwo = uint64_t(kPlainLineColour) << 32 | kPlainLineColour;
        std::memcpy(pixels + lo, &kTwo, sizeof kTwo);
        std::memcpy(pixels + hi - 2, &kTwo, sizeof kTwo);
    }
};
struct FourToEight {  // 4 <= hi - lo <= 8
    static void run(uint32_t* pixels, int64_t lo, int64_t hi) {
        const __m128i four = _mm_set1_epi32(int32_t(kPlainLineColour));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + lo), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + hi - 4), four);
    }
};
struct AnyLength {
    static void run(uint32_t* pixels, int64_t lo, int64_t hi) {
        runInRow(pixels, int32_t(lo), int32_t(hi));
    }
};

// The rows of a line that is not horizontal: each row gets the run from where the line
// enters it (p) to where it leaves it (p + step). Leftward lines (a negative step) run
// from the leaving column. The walk steps the row's offset times 2^16 plus p: the row
// part is a whole multiple of 2^16, so the sum's whole part is the pixel's offset in the
// target, and one add steps both; the next row's sum, less a pitch, gives where the line
// leaves this row.
struct RowWalk {
    int64_t at;    // the first row's sum
    int64_t step;  // the pitch times 2^16 plus the column step, always positive
    int64_t end;   // the sum of the row after the last
    uint32_t* pixels;
    int64_t pitch;
};

template <bool Leftward, typename Run>
void walkRows(const RowWalk& w) {
    uint32_t* const pixels = w.pixels;
    const int64_t pitch = w.pitch;
    int64_t at = w.at;
    do {
        const int64_t next = at + w.step;
        const int64_t enters = at >> kLineFrac;
        const int64_t leaves = (next >> kLineFrac) - pitch;
        if constexpr (Leftward)
            Run::run(pixels, leaves, enters);
        else
            Run::run(pixels, enters, leaves);
        at = next;
    } while (at != w.end);
}

// A step of s columns per row gives runs of floor(s) to floor(s) + 1 columns (at least
// one), so the step picks the run that fits every row of the line.
template <bool Leftward>
void walkRowsBySlope(const RowWalk& w, int64_t reach) {
    if (reach <= kOneColumn) {
        // A leftward row's one pixel is where the line leaves it, which is where a walk
        // started one column step later enters it.
        const int64_t later = Leftward ? -reach : 0;
        walkRows<false, OnePixel>({w.at + later, w.step, w.end + later, w.pixels, w.pitch});
    } else if (reach < 2 * kOneColumn)
        walkRows<Leftward, UpToTwo>(w);
    else if (reach < 4 * kOneColumn)
        walkRows<Leftward, TwoToFour>(w);
    else if (reach < 8 * kOneColumn)
        walkRows<Leftward, FourToEight>(w);
    else
        walkRows<Leftward, AnyLength>(w);
}

}  // namespace

void drawPlainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineTarget target) {
    const int64_t pitch = target.pitch;
    const RowBand band = target.rows;
    if (y1 == y2) {
        if (y1 >= band.first && y1 < band.end) runInRow(target.pixels + y1 * pitch, x1, x2);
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
    const int64_t step = int64_t(double((int64_t(xb) - xt) * kOneColumn) / double(rows));
    const int64_t first =
        int64_t(yt) * pitch * kOneColumn + int64_t(xt) * kOneColumn + kLineStartBias;
    const int64_t rowStep = pitch * kOneColumn + step;
    // The rows of the band: the sum of row k is first + k steps, exact in 64 bits, so the
    // walk may start and stop at any row.
    const int64_t skipped = band.first > yt ? int64_t(band.first) - yt : 0;
    const int64_t drawn = std::min<int64_t>(rows, int64_t(band.end) - yt) - skipped;
    if (drawn <= 0) return;
    const int64_t start = first + skipped * rowStep;
    const RowWalk walk{start, rowStep, start + drawn * rowStep, target.pixels, pitch};
    if (step < 0)
        walkRowsBySlope<true>(walk, -step);
    else
        walkRowsBySlope<false>(walk, step);
}

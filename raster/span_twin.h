// The pixel-by-pixel twins of the map-combining spans (internal to raster/): each span's
// rules stepped one pixel and one value at a time, with plain 64-bit and scalar
// single-precision divisions, for tests and benchmarks to hold the 4-wide spans against.
#pragma once

#include <xmmintrin.h>

#include <cstdint>
#include <utility>

#include "raster/raster.h"

namespace raster_detail {

// A span end as a twin takes it: the column, then N 24.8 values, depth first.
template <int N>
struct TwinEnd {
    int32_t x;
    int32_t value[N];
};

// trunc((right - left) / width), the difference taken exactly.
inline int32_t twinTruncatedStep(int32_t left, int32_t right, int32_t width) {
    return int32_t((int64_t(right) - left) / width);
}
// round((right - left) / width) in single precision, ties to even, the difference taken
// modulo 2^32.
inline int32_t twinRoundedStep(int32_t left, int32_t right, int32_t width) {
    __m128 difference = _mm_cvtsi32_ss(_mm_setzero_ps(), int32_t(uint32_t(right) - uint32_t(left)));
    return _mm_cvtss_si32(_mm_div_ss(difference, _mm_cvtsi32_ss(_mm_setzero_ps(), width)));
}

// Orders, refuses and clips the span of row y as every span does, then for each pixel left
// to right whose depth (value 0) is below the stored one stores that depth and
// colour(values). rounded[k] tells which values step by rounded quotients.
template <int N, typename Colour>
void twinSpan(int32_t y, TwinEnd<N> a, TwinEnd<N> b, const bool (&rounded)[N], RenderTarget target,
              Colour colour) {
    if (y < 0 || y >= kFrameHeight || a.x == b.x) return;
    if (a.x > b.x) std::swap(a, b);
    if (a.x >= kFrameWidth || b.x <= 0) return;
    const int32_t width = b.x - a.x;
    const int32_t clipped = a.x < 0 ? -a.x : 0;
    int32_t step[N], value[N];
    for (int k = 0; k < N; ++k) {
        step[k] = rounded[k] ? twinRoundedStep(a.value[k], b.value[k], width)
                             : twinTruncatedStep(a.value[k], b.value[k], width);
        value[k] = int32_t(uint32_t(a.value[k]) + uint32_t(step[k]) * uint32_t(clipped));
    }
    const int32_t end = b.x < kFrameWidth ? b.x : kFrameWidth;
    for (int32_t x = a.x + clipped; x < end; ++x) {
        const int32_t at = y * kFrameWidth + x;
        if (value[0] < target.depth[at]) {
            target.pixels[at] = colour(value);
            target.depth[at] = value[0];
        }
        for (int k = 0; k < N; ++k) value[k] = int32_t(uint32_t(value[k]) + uint32_t(step[k]));
    }
}

}  // namespace raster_detail

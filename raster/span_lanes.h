// The 4-wide span loop shared by the Gouraud, textured and flat spans (internal to
// raster/). A span's lanes hold four neighbouring pixels: lane k starts at the value at
// the first visited pixel plus k increments, and each group adds four increments.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "raster/triangle_setup.h"

namespace raster_detail {

constexpr uint32_t kOpaque = 0xFF000000u;

// Lane k = value + k * step, modulo 2^32 like the lane adds that follow.
inline __m128i integerLanes(int32_t value, int32_t step) {
    return _mm_setr_epi32(value, wrapAdd(value, step), wrapAdd(value, wrapMul(step, 2)),
                          wrapAdd(value, wrapMul(step, 3)));
}
// What four increments add to a lane.
inline __m128i integerGroupStep(int32_t step) {
    return _mm_set1_epi32(wrapMul(step, 4));
}

// Lanes of `mask` from `chosen`, the others from `kept`.
inline __m128i select(__m128i mask, __m128i chosen, __m128i kept) {
    return _mm_or_si128(_mm_and_si128(mask, chosen), _mm_andnot_si128(mask, kept));
}

inline __m128i load4(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline void store4(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Draws a span's visited pixels with `lanes`, which provides
//   __m128i nearer(__m128i stored)  lanes whose depth is below the stored one (all ones)
//   __m128i depth(), pixels()        the four depths and pixels
//   void advance()                   moves on by four pixels
//   static bool nearerOne(int32_t depth, int32_t stored)  the same test for one pixel.
// Groups that pass nowhere store nothing; in groups that pass in part, failing lanes
// rewrite what they loaded, so both buffers keep their values there. The last count
// mod 4 pixels go one by one with the values of the group that would follow.
template <typename Lanes>
void drawLanes(const SpanRun& run, Lanes lanes) {
    int32_t i = 0;
    for (; i + 4 <= run.count; i += 4) {
        __m128i stored = load4(run.depth + i);
        __m128i mask = lanes.nearer(stored);
        int passing = _mm_movemask_epi8(mask);
        if (passing == 0xFFFF) {
            store4(run.depth + i, lanes.depth());
            store4(run.pixels + i, lanes.pixels());
        } else if (passing != 0) {
            store4(run.depth + i, select(mask, lanes.depth(), stored));
            store4(run.pixels + i, select(mask, lanes.pixels(), load4(run.pixels + i)));
        }
        lanes.advance();
    }
    if (i == run.count) return;

    alignas(16) int32_t depth[4];
    alignas(16) uint32_t pixel[4];
    store4(depth, lanes.depth());
    store4(pixel, lanes.pixels());
    for (int32_t k = 0; i < run.count; ++i, ++k) {
        if (!Lanes::nearerOne(depth[k], run.depth[i])) continue;
        run.pixels[i] = pixel[k];
        run.depth[i] = depth[k];
    }
}

// The signed 24.8 and 16.16 depth test, four lanes and one pixel.
inline __m128i nearerInteger(__m128i depth, __m128i stored) {
    return _mm_cmplt_epi32(depth, stored);
}
constexpr bool nearerInteger(int32_t depth, int32_t stored) {
    return depth < stored;
}

}  // namespace raster_detail

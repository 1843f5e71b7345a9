// Pieces shared by the map-combining triangle drawers (internal to raster/).
//
// Faces from extreme zoom carry positions anywhere in int16, and the spans take any 32-bit
// attribute values. So all stepping here wraps modulo 2^32 instead of overflowing, float-to-int
// conversions go through the SSE conversions (out of range gives 0x80000000), and every map
// index is masked to the map: such faces draw garbage but stay inside buffers and maps.
//
// Divisions are floating-point quotients throughout, picked so that they give exactly what
// the integer or single-precision divisions of the rules give (each says why); the integer
// divider is much slower, and the faces are small enough for set-up to dominate.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "raster/raster.h"
#include "raster/triangle_setup.h"

namespace raster_detail {

constexpr int kFrac24_8 = 8;  // fraction bits of every position and attribute here
// kOne24_8 and wrapAdd come from triangle_setup.h.
inline int32_t wrapSub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}
// value + step * n, modulo 2^32.
inline int32_t advanceBy(int32_t value, int32_t step, int n) {
    return wrapAdd(value, wrapMul(step, n));
}

// Lane k of a vector.
template <int k>
int32_t lane(__m128i v) {
    if constexpr (k == 0) return _mm_cvtsi128_si32(v);
    return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(k, k, k, k)));
}

// Every lane times n, modulo 2^32. SSE2 has no 32-bit low multiply, so two widening ones
// stand in; their low halves do not depend on signedness.
inline __m128i multiplyLanes(__m128i v, int n) {
    const __m128i count = _mm_set1_epi32(n);
    __m128i even = _mm_mul_epu32(v, count);                     // lanes 0 and 2
    __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), count);  // lanes 1 and 3
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
// value + step * n per lane, modulo 2^32.
inline __m128i advanceLanes(__m128i value, __m128i step, int n) {
    return _mm_add_epi32(value, multiplyLanes(step, n));
}

// A positive integer below 2^24 in every lane, exactly.
inline __m128 broadcastFloat(int n) {
    __m128 f = _mm_cvtsi32_ss(_mm_setzero_ps(), n);
    return _mm_shuffle_ps(f, f, 0);
}

// Quotients n / d truncated toward zero, for |n| < 2^24 and 0 < d < 2^24, as single-precision
// divisions. Exact: the quotient's rounding error is below |n / d| 2^-24 < 1 / d, and a
// quotient that is not an integer lies at least 1 / d from every integer, so the rounding
// never carries it across one.
inline __m128i truncatedQuotients(__m128i n, __m128 d) {
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), d));
}
// Single-precision quotients rounded to nearest with ties to even, lane by lane exactly what
// one scalar division per lane gives.
inline __m128i roundedQuotients(__m128i n, __m128 d) {
    return _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), d));
}

// Per-pixel step of a span of width w > 0, truncating toward zero, for any two 24.8 ends.
// The double quotient is exact by the argument of truncatedQuotients: the difference has
// 33 bits, far below the 53 of a double.
inline int32_t truncatedStep(int32_t left, int32_t right, int w) {
    double quotient = double(int64_t(right) - left) / w;
    return int32_t(int64_t(quotient));  // wraps as the integer quotient would
}
// The same for four pairs of lanes at once. Only a width of 1 can overflow a lane (to
// 0x80000000); such a span has one pixel, never clipped, so its steps are never used.
inline __m128i truncatedSteps(__m128i left, __m128i right, int w) {
    const __m128d width = _mm_set1_pd(w);
    __m128d low = _mm_sub_pd(_mm_cvtepi32_pd(right), _mm_cvtepi32_pd(left));
    __m128d high = _mm_sub_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(right, _MM_SHUFFLE(1, 0, 3, 2))),
                              _mm_cvtepi32_pd(_mm_shuffle_epi32(left, _MM_SHUFFLE(1, 0, 3, 2))));
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_div_pd(low, width)),
                              _mm_cvttpd_epi32(_mm_div_pd(high, width)));
}

// Texel of 24.8 coordinates (u, v): floor(v) * 512 + floor(u), wrapped over the whole map.
// Only the low 18 bits of the sum survive the mask, and those do not depend on whether the
// integer parts were shifted out signed or unsigned.
inline uint32_t texelIndex(uint32_t u24_8, uint32_t v24_8) {
    return ((v24_8 >> kFrac24_8) * kTexMapSize + (u24_8 >> kFrac24_8)) & kTexIndexMask;
}

// Byte-by-byte product (a * b) >> 8 of two 32-bit colours, in four 16-bit lanes: 255 x 255
// gives 254.
inline uint32_t multiplyBytes(uint32_t a, uint32_t b) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a)), zero);
    __m128i b16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(b)), zero);
    __m128i product = _mm_srli_epi16(_mm_mullo_epi16(a16, b16), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(product, product)));
}

// A row's pixels after ordering and clipping: `count` pixels from element `offset` of the
// buffers.
struct RowPixels {
    int offset;
    int count;
};

// Orders the columns of a row's two crossings and clips them to the frame. False when the
// row cannot show: outside the frame, zero width, or wholly left or right of it. Otherwise
// `aLeft` tells which crossing is the left end, `width` is R - L before clipping and
// `clipped` the columns cut off left of 0.
inline bool clipRow(int y, int xa, int xb, bool& aLeft, int& width, int& clipped, RowPixels& out) {
    if (y < 0 || y >= kFrameHeight || xa == xb) return false;
    aLeft = xa < xb;
    int left = aLeft ? xa : xb;
    int right = aLeft ? xb : xa;
    if (left >= kFrameWidth || right <= 0) return false;
    width = right - left;
    clipped = left < 0 ? -left : 0;
    left += clipped;
    out = {y * kFrameWidth + left, std::min(right, kFrameWidth) - left};
    return true;
}

// a where `first`, else b.
inline __m128i selectLanes(bool first, __m128i a, __m128i b) {
    const __m128i mask = _mm_set1_epi32(-int32_t(first));
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Walks a triangle row by row: vertices ordered by y, the long edge 1-3 against the upper
// edge 1-2 and then the lower edge 2-3, rows y1 .. y3 - 1. makeEdge(from, to) sets up an
// edge, which provides step() (one row down) and skip(rows); rowSpan(y, longEdge, otherEdge)
// draws one row. Rows above the frame are jumped over (an extreme face can have tens of
// thousands of them) and the walk ends at the first row below it; the rows that show are the
// same as stepping through every one.
template <typename Vertex, typename MakeEdge, typename RowSpan>
void walkTriangle(const Vertex corners[3], MakeEdge makeEdge, RowSpan rowSpan) {
    Vertex v1 = corners[0], v2 = corners[1], v3 = corners[2];
    orderByY(v1, v2, v3);
    if (offScreenLeftOrAbove(v1, v2, v3)) return;

    auto longEdge = makeEdge(v1, v3);
    auto otherEdge = makeEdge(v1, v2);
    int y = screenY(v1.p);
    for (int part = 0; part < 2; ++part) {
        if (part == 1) otherEdge = makeEdge(v2, v3);
        int end = std::min<int>(screenY(part == 0 ? v2.p : v3.p), kFrameHeight);
        if (y < 0) {
            int above = std::min(end, 0) - y;
            longEdge.skip(above);
            otherEdge.skip(above);
            y += above;
        }
        for (; y < end; ++y) {
            rowSpan(y, longEdge, otherEdge);
            longEdge.step();
            otherEdge.step();
        }
        if (y >= kFrameHeight) return;
    }
}

// Rows an edge covers. Taken in full, not as a 16-bit difference, so that an edge's stepping
// always agrees with the number of rows walked.
template <typename Vertex>
int edgeRows(const Vertex& from, const Vertex& to) {
    return screenY(to.p) - screenY(from.p);
}
// Column and depth differences along an edge are 16-bit differences: they wrap on faces
// wider or deeper than 32767.
inline int32_t diff16(int16_t from, int16_t to) {
    return int16_t(to - from);
}

// True when no two of the three depths differ by more than 32767, so that no edge's 16-bit
// depth difference wraps: every depth along the face then stays between the corners'.
template <typename Vertex>
bool depthsWithinShortRange(const Vertex v[3]) {
    int lowest = std::min({v[0].z, v[1].z, v[2].z});
    int highest = std::max({v[0].z, v[1].z, v[2].z});
    return highest - lowest <= INT16_MAX;
}

}  // namespace raster_detail

// Pieces shared by the map-combining triangle drawers (internal to raster/).
//
// Faces from extreme zoom carry positions anywhere in int16, and the spans take any 32-bit
// attribute values. So all stepping here wraps modulo 2^32 instead of overflowing, float-to-int
// conversions go through the SSE conversions (out of range gives 0x80000000), and every map
// index is masked to the map: such faces draw garbage but stay inside buffers and maps.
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
    return wrapAdd(value, int32_t(int64_t(step) * n));
}

// Per-pixel step of a span of width w > 0, truncating toward zero.
inline int32_t truncatedStep(int32_t left, int32_t right, int w) {
    return int32_t((int64_t(right) - left) / w);
}
// Per-pixel 24.8 step from two 24.8 ends as a single-precision quotient, rounded to nearest
// with ties to even.
inline int32_t roundedStep(int32_t left, int32_t right, int w) {
    __m128 diff = _mm_cvtsi32_ss(_mm_setzero_ps(), wrapSub(right, left));
    __m128 width = _mm_cvtsi32_ss(_mm_setzero_ps(), w);
    return _mm_cvtss_si32(_mm_div_ss(diff, width));
}

// Texel of 24.8 coordinates (u, v): floor(v) * 512 + floor(u), wrapped over the whole map.
inline uint32_t texelIndex(int32_t u24_8, int32_t v24_8) {
    uint32_t row = uint32_t(v24_8 >> kFrac24_8);
    uint32_t column = uint32_t(u24_8 >> kFrac24_8);
    return (row * kTexMapSize + column) & kTexIndexMask;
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

// Orders a span's two crossings into left and right; false when the row cannot show: outside
// the frame, zero width, or wholly left or right of it.
template <typename End>
bool orderSpanEnds(int y, const End& a, const End& b, const End*& left, const End*& right) {
    if (y < 0 || y >= kFrameHeight || a.x == b.x) return false;
    left = a.x < b.x ? &a : &b;
    right = a.x < b.x ? &b : &a;
    return left->x < kFrameWidth && right->x > 0;
}

// One triangle edge: up to eight 24.8 values, stepped together once per row. Each drawer
// assigns the lanes.
struct EdgeWalk {
    alignas(16) int32_t value[8];
    alignas(16) int32_t step[8];
};

inline void stepEdge(EdgeWalk& e) {
    for (int half = 0; half < 8; half += 4) {
        __m128i value = _mm_load_si128(reinterpret_cast<const __m128i*>(e.value + half));
        __m128i step = _mm_load_si128(reinterpret_cast<const __m128i*>(e.step + half));
        _mm_store_si128(reinterpret_cast<__m128i*>(e.value + half), _mm_add_epi32(value, step));
    }
}

// Moves an edge down `rows` rows at once. The values wrap exactly as `rows` single steps would.
inline void skipRows(EdgeWalk& e, int rows) {
    for (int k = 0; k < 8; ++k) e.value[k] = advanceBy(e.value[k], e.step[k], rows);
}

// Walks a triangle row by row: vertices ordered by y, the long edge 1-3 against the upper
// edge 1-2 and then the lower edge 2-3, rows y1 .. y3 - 1. makeEdge(from, to) sets up an
// edge; rowSpan(y, longEdge, otherEdge) draws one row. Rows above the frame are jumped over
// (an extreme face can have tens of thousands of them) and the walk ends at the first row
// below it; the rows that show are the same as stepping through every one.
template <typename Vertex, typename MakeEdge, typename RowSpan>
void walkTriangle(const Vertex corners[3], MakeEdge makeEdge, RowSpan rowSpan) {
    Vertex v1 = corners[0], v2 = corners[1], v3 = corners[2];
    orderByY(v1, v2, v3);
    if (offScreenLeftOrAbove(v1, v2, v3)) return;

    EdgeWalk longEdge = makeEdge(v1, v3);
    EdgeWalk otherEdge = makeEdge(v1, v2);
    int y = screenY(v1.p);
    for (int part = 0; part < 2; ++part) {
        if (part == 1) otherEdge = makeEdge(v2, v3);
        int end = screenY(part == 0 ? v2.p : v3.p);
        if (y < 0) {
            int above = std::min(end, 0) - y;
            skipRows(longEdge, above);
            skipRows(otherEdge, above);
            y += above;
        }
        for (; y < end; ++y) {
            if (y >= kFrameHeight) return;
            rowSpan(y, longEdge, otherEdge);
            stepEdge(longEdge);
            stepEdge(otherEdge);
        }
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

}  // namespace raster_detail

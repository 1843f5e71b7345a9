// Pieces shared by the map-combining triangle drawers (internal to raster/).
//
// Faces from extreme zoom carry positions anywhere in int16, and the spans take any 32-bit
// attribute values. So all stepping here wraps modulo 2^32 instead of overflowing, float-to-int
// conversions go through the SSE conversions (out of range gives 0x80000000), and every map
// index is masked to the map: such faces draw garbage but stay inside buffers and maps.
//
// Truncating divisions go through exact_division.h; the steps that the rules round go as
// single-precision quotients.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "raster/raster.h"
#include "raster/triangle_setup.h"

namespace raster_detail {

// kFrac24_8 comes from raster.h; kOne24_8, wrapAdd and wrapMul from triangle_setup.h.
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

// Single-precision quotients rounded to nearest with ties to even, lane by lane exactly what
// one scalar division per lane gives.
inline __m128i roundedQuotients(__m128i n, __m128 d) {
    return _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), d));
}

// A row's width, positive, as a float in every lane, exactly.
inline __m128 widthAsFloat(int width) {
    return broadcastFloat(width);
}

// Texel of 24.8 coordinates (u, v): floor(v) * 512 + floor(u), wrapped over the whole map.
// Only the low 18 bits of the sum survive the mask, and those do not depend on whether the
// integer parts were shifted out signed or unsigned.
inline uint32_t texelIndex(uint32_t u24_8, uint32_t v24_8) {
    return ((v24_8 >> kFrac24_8) * kTexMapSize + (u24_8 >> kFrac24_8)) & kTexIndexMask;
}

// The whole parts of four 24.8 coordinates (u, v, u', v'), read unsigned, and the two texel
// indices texelIndex(u, v) and texelIndex(u', v') in lanes 0 and 2.
struct WholeCoords {
    __m128i whole;
    __m128i texels;
};
inline WholeCoords wholeCoords(__m128i uvuv) {
    __m128i whole = _mm_srli_epi32(uvuv, kFrac24_8);
    __m128i rows = _mm_srli_epi64(_mm_slli_epi32(whole, 9), 32);  // v * 512 into the u lanes
    return {whole, _mm_and_si128(_mm_add_epi32(whole, rows), _mm_set1_epi32(kTexIndexMask))};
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

// Four neighbouring pixels at once. Lane k of every vector below holds pixel k of a group.

// The shortest row that the drawers without a 4-wide rule draw in groups of four: setting up
// the lanes costs more than a group saves on the few-pixel rows of small faces.
constexpr int kShortestGroupedRow = 8;

// The lanes of four attributes, one vector each: lane k of attribute a is value[a] +
// k * step[a], modulo 2^32; transposed from the attribute vectors of the four pixels.
inline void pixelLanes(__m128i value, __m128i step, __m128i out[4]) {
    __m128i p0 = value;
    __m128i p1 = _mm_add_epi32(p0, step);
    __m128i p2 = _mm_add_epi32(p1, step);
    __m128i p3 = _mm_add_epi32(p2, step);
    __m128i low01 = _mm_unpacklo_epi32(p0, p1), low23 = _mm_unpacklo_epi32(p2, p3);
    __m128i high01 = _mm_unpackhi_epi32(p0, p1), high23 = _mm_unpackhi_epi32(p2, p3);
    out[0] = _mm_unpacklo_epi64(low01, low23);
    out[1] = _mm_unpackhi_epi64(low01, low23);
    out[2] = _mm_unpacklo_epi64(high01, high23);
    out[3] = _mm_unpackhi_epi64(high01, high23);
}
// Each attribute's step over four pixels, 4 * step[a] in every lane.
inline void groupSteps(__m128i step, __m128i out[4]) {
    __m128i four = _mm_slli_epi32(step, 2);
    out[0] = _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 0, 0, 0));
    out[1] = _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 1, 1, 1));
    out[2] = _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 2, 2));
    out[3] = _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 3));
}

// Four texel indices: floor(v) * 512 + floor(u), masked to the map.
inline __m128i texelIndices(__m128i u24_8, __m128i v24_8) {
    __m128i rows = _mm_slli_epi32(_mm_srai_epi32(v24_8, kFrac24_8), 9);
    __m128i columns = _mm_srai_epi32(u24_8, kFrac24_8);
    return _mm_and_si128(_mm_add_epi32(rows, columns), _mm_set1_epi32(kTexIndexMask));
}

// The lanes of an index vector, through memory: reloading four words from a line just
// written is cheaper than moving the lanes to general registers one by one. The reads are
// volatile so that the compiler keeps the round trip instead of turning it back into lane
// moves.
struct LaneIndices {
    uint32_t at[4];
};
[[gnu::always_inline]] inline LaneIndices laneIndices(__m128i indices) {
    alignas(16) uint32_t scratch[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(scratch), indices);
    const volatile uint32_t* lanes = scratch;
    return {{lanes[0], lanes[1], lanes[2], lanes[3]}};
}
// Four texels, one by one, into a vector.
[[gnu::always_inline]] inline __m128i gatherTexels(const uint32_t* map, const LaneIndices& i) {
    __m128i t0 = _mm_cvtsi32_si128(int(map[i.at[0]]));
    __m128i t1 = _mm_cvtsi32_si128(int(map[i.at[1]]));
    __m128i t2 = _mm_cvtsi32_si128(int(map[i.at[2]]));
    __m128i t3 = _mm_cvtsi32_si128(int(map[i.at[3]]));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
}
[[gnu::always_inline]] inline __m128i gatherTexels(const uint32_t* map, __m128i indices) {
    return gatherTexels(map, laneIndices(indices));
}

// (a * b) >> 8 per byte of four pixels, as 16-bit lanes two pixels per half: a's bytes go to
// the high half of each lane, so the high half of the product is already shifted right by 8.
inline __m128i multiplyBytes4(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), _mm_unpacklo_epi8(b, zero));
    __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), _mm_unpackhi_epi8(b, zero));
    return _mm_packus_epi16(low, high);
}

// Lanes that fail keep the old contents: the group is written back whole, with the old value
// in those lanes. Same effect as a per-lane masked store on our one thread, without the
// cache-bypassing byte-masked store.
inline void storeMasked(void* at, __m128i pass, __m128i fresh, __m128i old) {
    __m128i merged = _mm_or_si128(_mm_and_si128(pass, fresh), _mm_andnot_si128(pass, old));
    _mm_storeu_si128(static_cast<__m128i*>(at), merged);
}

// The depth test of four pixels with depths z: colours() gives their colours when any
// passes, and the passing lanes store colour and depth.
template <typename Colours>
[[gnu::always_inline]] inline void drawGroup(uint32_t* pixel, int32_t* depth, __m128i z,
                                             Colours colours) {
    __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
    __m128i pass = _mm_cmplt_epi32(z, stored);
    int passMask = _mm_movemask_epi8(pass);
    if (passMask == 0) return;
    __m128i colour = colours();
    if (passMask == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), colour);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(depth), z);
    } else {
        __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
        storeMasked(pixel, pass, colour, old);
        storeMasked(depth, pass, z, stored);
    }
}

// A row's pixels after clipping: `count` pixels from element `offset` of the buffers.
struct RowPixels {
    int offset;
    int count;
};
// Clips columns left .. right - 1 (left <= right) of row y, inside the frame, to the frame;
// `clipped` is the number of columns cut off left of 0. False when no pixel is left: zero
// width, or wholly left or right of the frame.
inline bool clipRow(int y, int left, int right, RowPixels& out, int& clipped) {
    clipped = left < 0 ? -left : 0;
    int first = left + clipped;
    out = {y * kFrameWidth + first, std::min(right, kFrameWidth) - first};
    return out.count > 0;
}
// Spans refuse rows outside the frame; the triangle walk never reaches them.
inline bool rowInFrame(int y) {
    return y >= 0 && y < kFrameHeight;
}

// Asks for the cache lines of the row below, where the face goes on: the buffers are far
// larger than the caches, and a row of a small face seldom shares a line with the one above.
inline void prefetchNextRow(RenderTarget target, const RowPixels& p) {
    int below = std::min(p.offset + kFrameWidth, kFramePixels - 1);
    _mm_prefetch(reinterpret_cast<const char*>(target.depth + below), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(target.pixels + below), _MM_HINT_T0);
}

// Draws a row whose edges crossed, against the side the face's shape predicts: only the
// rounding of the column steps, or an extreme face, gets there. Kept out of line, and given
// copies, so that the walk's own edges and row drawer can stay in registers.
template <typename Edge, typename DrawRow>
[[gnu::noinline]] void drawCrossedRow(DrawRow drawRow, int y, Edge left, Edge right) {
    drawRow(y, left, right);
}

// Rows y .. yEnd - 1 of a triangle, with the long edge on the left or right; from row
// yLower on the other edge is makeLower(). Edges go by value, so that they stay in registers.
template <bool longOnLeft, typename Edge, typename MakeLower, typename DrawRow>
[[gnu::always_inline]] inline void walkRows(int y, int yLower, int yEnd, Edge longEdge,
                                            Edge otherEdge, MakeLower makeLower, DrawRow& drawRow) {
    for (int partEnd = std::min(yLower, yEnd);; partEnd = yEnd) {
        for (; y < partEnd; ++y) {
            const Edge& left = longOnLeft ? longEdge : otherEdge;
            const Edge& right = longOnLeft ? otherEdge : longEdge;
            if (left.column() <= right.column()) [[likely]] {
                drawRow(y, left, right);
            } else {
                drawCrossedRow(drawRow, y, right, left);
            }
            longEdge.step();
            otherEdge.step();
        }
        if (y >= yEnd) return;
        otherEdge = makeLower();
    }
}

// Row drawers are inlined by force (`[&] [[gnu::always_inline]] (...)`): called from the two
// sides' loops, they would stay calls, which costs a face of a few pixels per row dearly.
//
// Walks a triangle row by row: vertices ordered by y, the long edge 1-3 against the upper
// edge 1-2 and then the lower edge 2-3, rows y1 .. y3 - 1. Edge::between(from, to) sets up
// an edge, which provides step() (one row down), skip(rows) and column() (the integer column
// of its position). drawRow(y, left, right) draws one row between two edges whose columns are
// in order. Rows above the frame are jumped over (an extreme face can have tens of
// thousands of them) and the walk ends at the first row below it; the rows that show are
// the same as stepping through every one.
template <typename Edge, typename Vertex, typename DrawRow>
void walkTriangleRows(const Vertex corners[3], DrawRow drawRow) {
    Vertex v1 = corners[0], v2 = corners[1], v3 = corners[2];
    orderByY(v1, v2, v3);
    if (offScreenLeftOrAbove(v1, v2, v3)) return;

    const int y2 = screenY(v2.p), y3 = screenY(v3.p);
    Edge longEdge = Edge::between(v1, v3);
    Edge otherEdge = Edge::between(v1, v2);
    int y = screenY(v1.p);
    int yLower = y2;
    if (y < 0) {
        if (y2 > 0) {
            longEdge.skip(-y);
            otherEdge.skip(-y);
            y = 0;
        } else {
            // The whole upper part is above: the lower edge takes over from vertex 2.
            int top = std::min(y3, 0);
            longEdge.skip(top - y);
            otherEdge = Edge::between(v2, v3);
            otherEdge.skip(top - y2);
            y = top;
            yLower = INT_MAX;
        }
    }
    const int yEnd = std::min(y3, kFrameHeight);
    if (y >= yEnd) return;
    auto makeLower = [&] { return Edge::between(v2, v3); };
    // Vertex 2 right of the long edge puts the long edge on the left, for every row but
    // those where the edges' rounding crosses them.
    const int64_t x1 = screenX(v1.p), y1 = screenY(v1.p);
    if ((screenX(v2.p) - x1) * (y3 - y1) > (screenX(v3.p) - x1) * (y2 - y1)) {
        walkRows<true>(y, yLower, yEnd, longEdge, otherEdge, makeLower, drawRow);
    } else {
        walkRows<false>(y, yLower, yEnd, longEdge, otherEdge, makeLower, drawRow);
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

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
#include <cstdint>
#include <utility>

#include "raster/raster.h"
#include "raster/span_lanes.h"
#include "raster/triangle_setup.h"

namespace raster_detail {

// kFrac24_8 comes from raster.h; kOne24_8, wrapAdd and wrapMul from triangle_setup.h.
// Lane k of a vector.
template <int k>
int32_t lane(__m128i v) {
    if constexpr (k == 0) return _mm_cvtsi128_si32(v);
    return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(k, k, k, k)));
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

// The whole parts of four 24.8 coordinates (u, v, u', v'), read unsigned, and the two texel
// indices texelIndex(u, v) and texelIndex(u', v') in lanes 0 and 2.
struct WholeCoords {
    __m128i whole;
    __m128i texels;
};
inline WholeCoords wholeCoords(__m128i uvuv) {
    __m128i whole = _mm_srli_epi32(uvuv, kFrac24_8);
    __m128i rows =
        _mm_srli_epi64(_mm_slli_epi32(whole, kMapSizeBits), 32);  // v * 512 into the u lanes
    return {whole, _mm_and_si128(_mm_add_epi32(whole, rows), _mm_set1_epi32(kMapIndexMask))};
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

// The pixels first .. count - 1 of a row one at a time, from `pixel` at pixel first: it
// provides depth() and colour() of its pixel, and step() to the next.
template <typename Pixel>
[[gnu::always_inline]] inline void drawPixelByPixel(const RowRun& run, int32_t first, Pixel pixel) {
    for (int32_t i = first; i < run.count; ++i) {
        if (pixel.depth() < run.depth[i]) {
            run.pixels[i] = pixel.colour();
            run.depth[i] = pixel.depth();
        }
        pixel.step();
    }
}

// The shortest row that the map drawers draw in groups of four: on the few-pixel rows of
// small faces setting up the lanes costs more than a group saves.
constexpr int kShortestGroupedRow = 8;

// A map drawer's row: drawGroups with `Lanes`, made from the row's first pixel and
// stepping a copy of it (`rest()`) along, then the last count mod 4 pixels one by one from
// that copy; a row shorter than `shortest` goes pixel by pixel all along. Its pixels cost
// more in lanes than one by one, so the masked last group of drawLanes does not pay here.
template <typename Lanes, int shortest = kShortestGroupedRow, typename Pixel>
[[gnu::always_inline]] inline void drawMapRow(const RowRun& run, Pixel pixel) {
    int32_t first = 0;
    if (run.count >= shortest) {
        Lanes lanes(pixel);
        first = drawGroups(run, lanes);
        pixel = lanes.rest();
    }
    drawPixelByPixel(run, first, pixel);
}

// The drawers whose values take two vectors (Gouraud-textured, bump and texture): a
// crossing of a row, its integer column and the two vectors, the first with depth in
// lane 1 (lane 0, the column, unused).
struct TwoVectorEnd {
    int x;
    __m128i a, b;
};

// The two vectors of such a row at one pixel, and their steps; as a pixel of
// drawPixelByPixel, the pixel they have stepped to, depth stepping on its own there. Kept
// apart from the row's run so that the lanes can carry a copy in registers.
struct TwoVectorCoords {
    __m128i a, aStep, b, bStep;
    int32_t z, zStep;

    int32_t depth() const { return z; }
    void step() {
        z = wrapAdd(z, zStep);
        a = _mm_add_epi32(a, aStep);
        b = _mm_add_epi32(b, bStep);
    }
    // Four steps of the vectors at once, as a group of lanes moves on; depth is taken
    // from them again before the last pixels.
    void stepFour() {
        a = _mm_add_epi32(a, _mm_slli_epi32(aStep, 2));
        b = _mm_add_epi32(b, _mm_slli_epi32(bStep, 2));
    }
    void takeDepth() {
        z = lane<1>(a);
        zStep = lane<1>(aStep);
    }
};

// An edge of those drawers: the two vectors of its crossing at the current row and their
// steps per row, so that a row step is two additions.
struct TwoVectorEdge {
    __m128i a, aStep, b, bStep;

    void advance() {
        a = _mm_add_epi32(a, aStep);
        b = _mm_add_epi32(b, bStep);
    }
    void skip(int rows) {
        a = advanceLanes(a, aStep, rows);
        b = advanceLanes(b, bStep, rows);
    }
    int column() const { return lane<0>(a) >> kFrac24_8; }
    TwoVectorEnd end() const { return {column(), a, b}; }
};

// A row of those drawers after clipping, its values at its first pixel.
struct TwoVectorRow {
    RowRun run;
    TwoVectorCoords at;
};

// Row y from its left to its right end; false when it draws nothing. steps(left, right,
// width, aStep, bStep) gives the per-pixel steps of the two vectors.
template <typename Steps>
[[gnu::always_inline]] inline bool startTwoVectorRow(int y, const TwoVectorEnd& left,
                                                     const TwoVectorEnd& right, RenderTarget target,
                                                     TwoVectorRow& row, Steps steps) {
    if (!rowRun(y, left.x, right.x, target, row.run)) return false;
    TwoVectorCoords& at = row.at;
    steps(left, right, row.run.width, at.aStep, at.bStep);
    at.a = left.a;
    at.b = left.b;
    if (row.run.clipped != 0) {
        at.a = advanceLanes(at.a, at.aStep, row.run.clipped);
        at.b = advanceLanes(at.b, at.bStep, row.run.clipped);
    }
    at.takeDepth();
    return true;
}

// The lanes of a two-vector row, the row stepped along with them for the last pixels.
template <typename Pixel>
struct TwoVectorLanes {
    AttributeLanes a, b;  // depth in a.b
    Pixel at;             // the row stepped to the group's first pixel

    [[gnu::always_inline]] explicit TwoVectorLanes(const Pixel& first)
        : a(first.a, first.aStep), b(first.b, first.bStep), at(first) {}
    __m128i nearer(__m128i stored) const { return nearerInteger(a.b, stored); }
    __m128i depth() const { return a.b; }
    [[gnu::always_inline]] __m128i pixels() const { return at.colours(a, b); }
    void advance() {
        a.advance();
        b.advance();
        at.stepFour();
    }
    Pixel rest() const {
        Pixel pixel = at;
        pixel.takeDepth();
        return pixel;
    }
};

// A span of those drawers: row y between two ends in either order, set up by
// start(y, left, right, row) and drawn by draw(row).
template <typename Start, typename Draw>
[[gnu::always_inline]] inline void twoVectorSpan(int y, const TwoVectorEnd& a,
                                                 const TwoVectorEnd& b, Start start, Draw draw) {
    if (!rowInFrame(y)) return;
    const TwoVectorEnd ends[2] = {a, b};
    bool aLeft = a.x <= b.x;
    TwoVectorRow row;
    if (start(y, ends[!aLeft], ends[aLeft], row)) draw(row);
}

// (a * b) >> 8 per byte of four pixels, as 16-bit lanes two pixels per half: a's bytes go to
// the high half of each lane, so the high half of the product is already shifted right by 8.
inline __m128i multiplyBytes4(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), _mm_unpacklo_epi8(b, zero));
    __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), _mm_unpackhi_epi8(b, zero));
    return _mm_packus_epi16(low, high);
}

// Asks for the cache lines of the row below, where the face goes on: the buffers are far
// larger than the caches, and a row of a small face seldom shares a line with the one above.
inline void prefetchNextRow(RenderTarget target, const RowRun& run) {
    int below = std::min(run.offset + kFrameWidth, kFramePixels - 1);
    _mm_prefetch(reinterpret_cast<const char*>(target.depth + below), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(target.pixels + below), _MM_HINT_T0);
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
[[gnu::always_inline]] inline bool depthsWithinShortRange(const Vertex v[3]) {
    int lowest = std::min({v[0].z, v[1].z, v[2].z});
    int highest = std::max({v[0].z, v[1].z, v[2].z});
    return highest - lowest <= INT16_MAX;
}

}  // namespace raster_detail

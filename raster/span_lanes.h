// The 4-wide toolkit of every span (internal to raster/): lanes, masked stores, texel
// indices and the one loop over a row's groups of four. A span's lanes hold four
// neighbouring pixels: lane k starts at the value at the first visited pixel plus k
// increments, and each group adds four increments.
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

inline __m128i load4(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline void store4(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Stores the lanes of `mask` from `chosen` and the others from `kept`, what was loaded
// there: on our one thread that is a per-lane masked store, without the cache-bypassing
// byte-masked store instruction.
[[gnu::always_inline]] inline void storeSelected(void* at, __m128i mask, __m128i chosen,
                                                 __m128i kept) {
    store4(at, _mm_or_si128(_mm_and_si128(mask, chosen), _mm_andnot_si128(mask, kept)));
}

// Texel of 24.8 coordinates (u, v): floor(v) * 512 + floor(u), wrapped over the whole map.
// Only the low 18 bits of the sum survive the mask, and those do not depend on whether the
// integer parts were shifted out signed or unsigned.
constexpr uint32_t texelIndex(uint32_t u24_8, uint32_t v24_8) {
    return ((v24_8 >> kFrac24_8) * kMapSize + (u24_8 >> kFrac24_8)) & kMapIndexMask;
}
// The same for four lanes of coordinates.
inline __m128i texelIndices(__m128i u24_8, __m128i v24_8) {
    __m128i rows = _mm_slli_epi32(_mm_srai_epi32(v24_8, kFrac24_8), kMapSizeBits);
    __m128i columns = _mm_srai_epi32(u24_8, kFrac24_8);
    return _mm_and_si128(_mm_add_epi32(rows, columns), _mm_set1_epi32(kMapIndexMask));
}

// The signed 24.8 and 16.16 depth test, four lanes and one pixel.
inline __m128i nearerInteger(__m128i depth, __m128i stored) {
    return _mm_cmplt_epi32(depth, stored);
}
constexpr bool nearerInteger(int32_t depth, int32_t stored) {
    return depth < stored;
}

// The low 32 bits of each lane's product, as signed or unsigned: two even-odd
// multiplies of 32 by 32 bits into 64, their low halves put back in order.
inline __m128i mulLow32(__m128i a, __m128i b) {
    __m128i even = _mm_mul_epu32(a, b);
    __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// value + step * n per lane, modulo 2^32.
inline __m128i advanceLanes(__m128i value, __m128i step, int n) {
    return _mm_add_epi32(value, mulLow32(step, _mm_set1_epi32(n)));
}

// The per-pixel steps of lanes going from `left` to `right` across a row, truncating
// toward zero; every lane's difference must fit 32 bits.
inline __m128i rowLaneSteps(__m128i left, __m128i right, const RowRun& run) {
    return divideLanes(_mm_sub_epi32(right, left), divisionReciprocal(run.width));
}

// Four attributes of one pixel (a vector per pixel, one attribute per lane) turned into
// four lanes per attribute: `a` holds attribute 0 of pixels 0..3, `b` attribute 1, and
// so on. Pixel k is start + k * step, modulo 2^32; each group adds four increments.
struct AttributeLanes {
    __m128i a, b, c, d;
    __m128i aStep, bStep, cStep, dStep;

    AttributeLanes(__m128i start, __m128i step) {
        __m128i p1 = _mm_add_epi32(start, step);
        __m128i p2 = _mm_add_epi32(p1, step);
        __m128i p3 = _mm_add_epi32(p2, step);
        __m128i ab01 = _mm_unpacklo_epi32(start, p1);  // a0 a1 b0 b1
        __m128i ab23 = _mm_unpacklo_epi32(p2, p3);     // a2 a3 b2 b3
        __m128i cd01 = _mm_unpackhi_epi32(start, p1);  // c0 c1 d0 d1
        __m128i cd23 = _mm_unpackhi_epi32(p2, p3);     // c2 c3 d2 d3
        a = _mm_unpacklo_epi64(ab01, ab23);
        b = _mm_unpackhi_epi64(ab01, ab23);
        c = _mm_unpacklo_epi64(cd01, cd23);
        d = _mm_unpackhi_epi64(cd01, cd23);
        __m128i step4 = _mm_slli_epi32(step, 2);
        aStep = _mm_shuffle_epi32(step4, _MM_SHUFFLE(0, 0, 0, 0));
        bStep = _mm_shuffle_epi32(step4, _MM_SHUFFLE(1, 1, 1, 1));
        cStep = _mm_shuffle_epi32(step4, _MM_SHUFFLE(2, 2, 2, 2));
        dStep = _mm_shuffle_epi32(step4, _MM_SHUFFLE(3, 3, 3, 3));
    }
    void advance() {
        a = _mm_add_epi32(a, aStep);
        b = _mm_add_epi32(b, bStep);
        c = _mm_add_epi32(c, cStep);
        d = _mm_add_epi32(d, dStep);
    }
};

// The 4-wide loop of every span: draws the row's whole groups of four with `lanes`, which
// provides
//   __m128i nearer(__m128i stored)  lanes whose depth is below the stored one (all ones)
//   __m128i depth(), pixels()        the four depths and pixels
//   void advance()                   moves on by four pixels
// and returns the first pixel not drawn (count rounded down to a multiple of four). Groups
// that pass nowhere store nothing and compute no pixels; in groups that pass in part,
// failing lanes rewrite what they loaded, so both buffers keep their values there.
// Inlined by force: a call per row costs a face of a few pixels per row dearly.
template <typename Lanes>
[[gnu::always_inline]] inline int32_t drawGroups(const RowRun& run, Lanes& lanes) {
    int32_t i = 0;
    for (; i + 4 <= run.count; i += 4) {
        __m128i stored = load4(run.depth + i);
        __m128i mask = lanes.nearer(stored);
        int passing = _mm_movemask_epi8(mask);
        if (passing == 0xFFFF) {
            store4(run.depth + i, lanes.depth());
            store4(run.pixels + i, lanes.pixels());
        } else if (passing != 0) {
            storeSelected(run.depth + i, mask, lanes.depth(), stored);
            storeSelected(run.pixels + i, mask, lanes.pixels(), load4(run.pixels + i));
        }
        lanes.advance();
    }
    return i;
}

// Pixels i .. count - 1 (at most four) as one group masked to them; the group must stay
// inside the buffers (its lanes past the row rewrite what they loaded).
template <typename Lanes>
[[gnu::always_inline]] inline void drawMaskedGroup(const RowRun& run, int32_t i,
                                                   const Lanes& lanes) {
    __m128i inRow = _mm_cmpgt_epi32(_mm_set1_epi32(run.count - i), _mm_setr_epi32(0, 1, 2, 3));
    __m128i stored = load4(run.depth + i);
    __m128i mask = _mm_and_si128(lanes.nearer(stored), inRow);
    if (_mm_movemask_epi8(mask) == 0) return;
    storeSelected(run.depth + i, mask, lanes.depth(), stored);
    storeSelected(run.pixels + i, mask, lanes.pixels(), load4(run.pixels + i));
}

// A row drawn in lanes to its end: drawGroups, then the last count mod 4 pixels as one
// more group masked to them where that group stays inside the buffers (its lanes past the
// row rewrite what they loaded, so nothing there changes), or else one by one with the
// values of that group's lanes; `Lanes::nearerOne(depth, stored)` is the depth test of
// one pixel.
template <typename Lanes>
[[gnu::always_inline]] inline void drawLanes(const RowRun& run, Lanes lanes) {
    int32_t i = drawGroups(run, lanes);
    if (i == run.count) return;
    if (run.tailInBuffer()) return drawMaskedGroup(run, i, lanes);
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

// drawLanes with rows of up to four pixels drawn as one masked group at once, ahead of the
// group loop: half the rows of a dense mesh are that short. It pays for the flat rows, whose
// lanes are cheapest; for the Gouraud and textured rows it costs about what it saves.
template <typename Lanes>
[[gnu::always_inline]] inline void drawShortOrLanes(const RowRun& run, Lanes lanes) {
    if (run.count <= 4 && run.tailInBuffer()) return drawMaskedGroup(run, 0, lanes);
    drawLanes(run, lanes);
}

// A row one column wide: its pixel is the left end itself (no columns can be clipped off
// a row that keeps a pixel), so it needs no increments and no lanes beyond the first.
// About a seventh of a dense mesh's rows are one pixel wide. `lanes` may be built with
// zero steps.
template <typename Lanes>
[[gnu::always_inline]] inline void drawOnePixel(const RowRun& run, const Lanes& lanes) {
    int32_t depth = _mm_cvtsi128_si32(lanes.depth());
    if (!Lanes::nearerOne(depth, *run.depth)) return;
    *run.depth = depth;
    *run.pixels = uint32_t(_mm_cvtsi128_si32(lanes.pixels()));
}

// A triangle edge whose column steps together with one vector of four 24.8 attributes.
// `Layout::lanes(vertex)` gives a vertex's four attributes (whole numbers) in lane order.
template <typename Layout>
struct LaneEdge : EdgeColumn {
    __m128i lanes24_8, laneSteps24_8;

    struct Corner {
        ScreenPoint p;
        __m128i lanes24_8;
    };
    static Corner corner(const typename Layout::Vertex& v) {
        return {v.p, _mm_slli_epi32(Layout::lanes(v), kFrac24_8)};
    }
    static LaneEdge between(const Corner& from, const Corner& to) {
        int32_t rows = rowsBetween(from, to);
        if (rows == 0) return {at(from.p), from.lanes24_8, _mm_setzero_si128()};
        double reciprocal = divisionReciprocal(rows);
        return {along(from.p, to.p, reciprocal), from.lanes24_8,
                divideLanes(_mm_sub_epi32(to.lanes24_8, from.lanes24_8), reciprocal)};
    }
    void advance() {
        EdgeColumn::advance();
        lanes24_8 = _mm_add_epi32(lanes24_8, laneSteps24_8);
    }
    void skip(int32_t rows) {
        EdgeColumn::skip(rows);
        lanes24_8 = advanceLanes(lanes24_8, laneSteps24_8, rows);
    }
};

}  // namespace raster_detail

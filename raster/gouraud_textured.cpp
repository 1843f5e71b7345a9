// Gouraud textured: a texture texel scaled channel by channel by an interpolated colour.
#include <emmintrin.h>

#include <algorithm>

#include "raster/map_common.h"
#include "raster/map_spans.h"
#include "raster/span_twin.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// An edge's seven 24.8 values in two vectors, so that a row step is two additions.
// a: column, depth, u, v; b: b, g, r, 0.
struct GouraudTexturedEdge : TwoVectorEdge {
    static GouraudTexturedEdge between(const GouraudTexturedVertex& from,
                                       const GouraudTexturedVertex& to);
};

// Seven truncating 24.8 steps per row. Every dividend lies within +-2^24 (16-bit column and
// depth differences, 16-bit unsigned coordinates and channels), so it fits a lane.
[[gnu::always_inline]] inline GouraudTexturedEdge GouraudTexturedEdge::between(
    const GouraudTexturedVertex& from, const GouraudTexturedVertex& to) {
    GouraudTexturedEdge e;
    __m128i fromColour = _mm_setr_epi32(from.b, from.g, from.r, 0);
    e.a = _mm_slli_epi32(_mm_setr_epi32(screenX(from.p), from.z, from.u, from.v), kFrac24_8);
    e.b = _mm_slli_epi32(fromColour, kFrac24_8);
    int dy = edgeRows(from, to);
    if (dy == 0) {
        e.aStep = e.bStep = _mm_setzero_si128();
        return e;
    }
    const double reciprocal = divisionReciprocal(dy);
    __m128i xzuvDelta = _mm_setr_epi32(diff16(screenX(from.p), screenX(to.p)), diff16(from.z, to.z),
                                       to.u - from.u, to.v - from.v);
    __m128i colourDelta = _mm_sub_epi32(_mm_setr_epi32(to.b, to.g, to.r, 0), fromColour);
    e.aStep = divideLanes(_mm_slli_epi32(xzuvDelta, kFrac24_8), reciprocal);
    e.bStep = divideLanes(_mm_slli_epi32(colourDelta, kFrac24_8), reciprocal);
    return e;
}

// A span end as a crossing: integer column, then (anything, depth, u, v) and (b, g, r, 0) in 24.8.
TwoVectorEnd gouraudTexturedEnd(const GouraudTexturedSpanEnd& e) {
    return {e.x, _mm_setr_epi32(0, e.z24_8, e.u24_8, e.v24_8),
            _mm_setr_epi32(e.b24_8, e.g24_8, e.r24_8, 0)};
}

// How a row's six truncating steps take their differences: in full for any ends, or in
// 32-bit lanes where every difference is known to fit one.
enum class StepDivision { AnyEnds, ShortDifferences };

// A row's steps over its width.
template <StepDivision division>
constexpr auto kRowSteps = [](const TwoVectorEnd& l, const TwoVectorEnd& r, int32_t width,
                              __m128i& xzuvStep, __m128i& colourStep) {
    const double reciprocal = divisionReciprocal(width);
    if constexpr (division == StepDivision::AnyEnds) {
        xzuvStep = divideDifferenceLanes(l.a, r.a, reciprocal);
        colourStep = divideDifferenceLanes(l.b, r.b, reciprocal);
    } else {
        xzuvStep = divideLanes(_mm_sub_epi32(r.a, l.a), reciprocal);
        colourStep = divideLanes(_mm_sub_epi32(r.b, l.b), reciprocal);
    }
};

// Texel channels times the colour's integer parts, in 16-bit lanes, shifted right by 8 and
// packed back to bytes. The colour vector holds (b, g, r, 0) in 24.8, so the top byte is 0.
uint32_t shadeTexel(uint32_t texel, __m128i colour24_8) {
    const __m128i zero = _mm_setzero_si128();
    __m128i weight = _mm_srai_epi32(colour24_8, kFrac24_8);
    weight = _mm_packs_epi32(weight, weight);
    __m128i channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(texel)), zero);
    __m128i shaded = _mm_srli_epi16(_mm_mullo_epi16(channels, weight), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(shaded, shaded)));
}

// The same for four pixels: lanes b, g, r hold their colours' channels.
__m128i shadeTexels4(__m128i texels, __m128i b24_8, __m128i g24_8, __m128i r24_8) {
    const __m128i zero = _mm_setzero_si128();
    // Per pixel (b, g, r, 0) in 16-bit lanes, two pixels per vector.
    __m128i bAndG =
        _mm_packs_epi32(_mm_srai_epi32(b24_8, kFrac24_8), _mm_srai_epi32(g24_8, kFrac24_8));
    __m128i rAndZero = _mm_packs_epi32(_mm_srai_epi32(r24_8, kFrac24_8), zero);
    __m128i bg = _mm_unpacklo_epi16(bAndG, _mm_unpackhi_epi64(bAndG, bAndG));
    __m128i r0 = _mm_unpacklo_epi16(rAndZero, zero);
    __m128i weight01 = _mm_unpacklo_epi32(bg, r0), weight23 = _mm_unpackhi_epi32(bg, r0);
    __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), weight01), 8);
    __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), weight23), 8);
    return _mm_packus_epi16(low, high);
}

// A pixel of a Gouraud-textured row: a = (column, depth, u, v), b = (b, g, r, 0).
struct GouraudTexturedPixel : TwoVectorCoords {
    const uint32_t* texture;

    // The texel index of one pixel is quicker in general registers: u and v move out in
    // one 64-bit move.
    [[gnu::always_inline]] uint32_t colour() const {
        uint64_t uv = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a)));
        return shadeTexel(texture[texelIndex(uint32_t(uv), uint32_t(uv >> 32))], b);
    }
    [[gnu::always_inline]] __m128i colours(const AttributeLanes& xzuv,
                                           const AttributeLanes& bgr) const {
        __m128i texels = gatherTexels(texture, texelIndices(xzuv.c, xzuv.d));
        return shadeTexels4(texels, bgr.a, bgr.b, bgr.c);
    }
};

[[gnu::always_inline]] inline void gouraudTexturedRow(const TwoVectorRow& row,
                                                      const uint32_t* texture) {
    drawMapRow<TwoVectorLanes<GouraudTexturedPixel>>(row.run,
                                                     GouraudTexturedPixel{row.at, texture});
}

}  // namespace

void gouraudTexturedSpan(int y, const GouraudTexturedSpanEnd& a, const GouraudTexturedSpanEnd& b,
                         const uint32_t* texture, RenderTarget target) {
    twoVectorSpan(
        y, gouraudTexturedEnd(a), gouraudTexturedEnd(b),
        [&](int y, const TwoVectorEnd& left, const TwoVectorEnd& right, TwoVectorRow& row) {
            return startTwoVectorRow(y, left, right, target, row, kRowSteps<StepDivision::AnyEnds>);
        },
        [&](const TwoVectorRow& row) { gouraudTexturedRow(row, texture); });
}

void gouraudTexturedSpanScalar(int y, const GouraudTexturedSpanEnd& a,
                               const GouraudTexturedSpanEnd& b, const uint32_t* texture,
                               RenderTarget target) {
    auto end = [](const GouraudTexturedSpanEnd& e) {
        return TwinEnd<6>{e.x, {e.z24_8, e.b24_8, e.g24_8, e.r24_8, e.u24_8, e.v24_8}};
    };
    static constexpr bool kRounded[6] = {};
    twinSpan<6>(y, end(a), end(b), kRounded, target, [&](const int32_t* v) {  // z, b, g, r, u, v
        return shadeTexel(texture[texelIndex(v[4], v[5])], _mm_setr_epi32(v[1], v[2], v[3], 0));
    });
}

// Along a face whose depths lie within 32767 of each other every value stays between its
// corners' values, so every difference along its rows fits a lane.
void drawGouraudTexturedTriangle(const GouraudTexturedVertex v[3], const uint32_t* texture,
                                 RenderTarget target) {
    auto drawRows = [&]<StepDivision division>() {
        walkVisibleRows<GouraudTexturedEdge>(
            v, target.rows,
            [=] [[gnu::always_inline]] (int y, const GouraudTexturedEdge& left,
                                        const GouraudTexturedEdge& right) {
                TwoVectorRow row;
                if (!startTwoVectorRow(y, left.end(), right.end(), target, row,
                                       kRowSteps<division>)) {
                    return;
                }
                prefetchNextRow(target, row.run);
                gouraudTexturedRow(row, texture);
            });
    };
    if (depthsWithinShortRange(v)) {
        drawRows.template operator()<StepDivision::ShortDifferences>();
    } else {
        drawRows.template operator()<StepDivision::AnyEnds>();
    }
}

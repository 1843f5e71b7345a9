// Bump and texture: the bump light times a texture texel, byte by byte.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "raster/bump_setup.h"
#include "raster/coverage.h"
#include "raster/map_common.h"
#include "raster/map_spans.h"
#include "raster/span_twin.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// An edge's eight 24.8 values in two vectors, so that a row step is two additions.
// a: column, depth, height-map u and v; b: normal-map u and v, texture u and v.
struct BumpTextureEdge : TwoVectorEdge {
    static BumpTextureEdge between(const BumpTextureVertex& from, const BumpTextureVertex& to);
};

// All eight values, column and depth included, step by round(delta / (dy / 255)), true
// single-precision divisions of whole-unit deltas giving 24.8 steps: each advances 255/256 of
// its slope per row from the exact vertex values, so an edge stops short of its lower vertex.
// Faces sharing the edge step it alike, from the same upper vertex, so they still meet.
[[gnu::always_inline]] inline BumpTextureEdge BumpTextureEdge::between(
    const BumpTextureVertex& from, const BumpTextureVertex& to) {
    BumpTextureEdge e;
    __m128i fromH = _mm_setr_epi32(screenX(from.p), from.z, from.hu, from.hv);
    __m128i fromNt = _mm_setr_epi32(from.nu, from.nv, from.tu, from.tv);
    e.a = _mm_slli_epi32(fromH, kFrac24_8);
    e.b = _mm_slli_epi32(fromNt, kFrac24_8);
    int dy = edgeRows(from, to);
    if (dy == 0) {
        e.aStep = e.bStep = _mm_setzero_si128();
        return e;
    }
    __m128 rowsPer255 = _mm_div_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), dy), _mm_set_ss(255.0f));
    rowsPer255 = _mm_shuffle_ps(rowsPer255, rowsPer255, 0);
    __m128i deltaH = _mm_setr_epi32(diff16(screenX(from.p), screenX(to.p)), diff16(from.z, to.z),
                                    to.hu - from.hu, to.hv - from.hv);
    __m128i deltaNt = _mm_sub_epi32(_mm_setr_epi32(to.nu, to.nv, to.tu, to.tv), fromNt);
    e.aStep = roundedQuotients(deltaH, rowsPer255);
    e.bStep = roundedQuotients(deltaNt, rowsPer255);
    return e;
}

// A span end as a crossing: integer column, then (anything, depth, hu, hv) and (nu, nv, tu, tv)
// in 24.8.
TwoVectorEnd bumpTextureEnd(const BumpTextureSpanEnd& e) {
    return {e.x, _mm_setr_epi32(0, e.z24_8, e.hu24_8, e.hv24_8),
            _mm_setr_epi32(e.nu24_8, e.nv24_8, e.tu24_8, e.tv24_8)};
}

// A row's steps over its width: all seven are single-precision quotients rounded to
// nearest.
constexpr auto kRowSteps = [](const TwoVectorEnd& l, const TwoVectorEnd& r, int32_t width,
                              __m128i& xzhStep, __m128i& ntStep) {
    __m128 w = widthAsFloat(width);
    xzhStep = roundedQuotients(_mm_sub_epi32(r.a, l.a), w);
    ntStep = roundedQuotients(_mm_sub_epi32(r.b, l.b), w);
};

// A pixel of a bump-and-texture row: a = (column, depth, hu, hv), b = (nu, nv, tu, tv).
struct BumpTexturePixel : TwoVectorCoords {
    const uint32_t* highlight;
    const uint8_t* heights;
    const uint32_t* texture;

    // Off the map the pixel is black and the texture is not read.
    [[gnu::always_inline]] uint32_t colour() const {
        // hu, hv, tu, tv: the height and texture texels; nu, nv: the normal's position.
        WholeCoords coords = wholeCoords(_mm_unpackhi_epi64(a, b));
        uint64_t normal = uint64_t(_mm_cvtsi128_si64(_mm_srli_epi32(b, kFrac24_8)));
        uint32_t light = 0;
        if (!bumpLightAt(uint32_t(lane<0>(coords.texels)), uint32_t(normal), uint32_t(normal >> 32),
                         highlight, heights, light)) {
            return 0;
        }
        return multiplyBytes(light, texture[uint32_t(lane<2>(coords.texels))]);
    }
    // A black light makes a black pixel whatever the texel.
    [[gnu::always_inline]] __m128i colours(const AttributeLanes& xzh,
                                           const AttributeLanes& nt) const {
        __m128i light = bumpLights4(texelIndices(xzh.c, xzh.d), _mm_srli_epi32(nt.a, kFrac24_8),
                                    _mm_srli_epi32(nt.b, kFrac24_8), highlight, heights);
        return multiplyBytes4(light, gatherTexels(texture, texelIndices(nt.c, nt.d)));
    }
};

[[gnu::always_inline]] inline void bumpTextureRow(const TwoVectorRow& row,
                                                  const uint32_t* highlight, const uint8_t* heights,
                                                  const uint32_t* texture) {
    drawMapRow<TwoVectorLanes<BumpTexturePixel>>(
        row.run, BumpTexturePixel{row.at, highlight, heights, texture});
}

}  // namespace

void bumpTextureSpan(int y, const BumpTextureSpanEnd& a, const BumpTextureSpanEnd& b,
                     const uint32_t* highlight, const uint8_t* heights, const uint32_t* texture,
                     RenderTarget target) {
    twoVectorSpan(
        y, bumpTextureEnd(a), bumpTextureEnd(b),
        [&](int y, const TwoVectorEnd& left, const TwoVectorEnd& right, TwoVectorRow& row) {
            return startTwoVectorRow(y, left, right, target, row, kRowSteps);
        },
        [&](const TwoVectorRow& row) { bumpTextureRow(row, highlight, heights, texture); });
}

void bumpTextureSpanScalar(int y, const BumpTextureSpanEnd& a, const BumpTextureSpanEnd& b,
                           const uint32_t* highlight, const uint8_t* heights,
                           const uint32_t* texture, RenderTarget target) {
    auto end = [](const BumpTextureSpanEnd& e) {
        return TwinEnd<7>{e.x,
                          {e.z24_8, e.hu24_8, e.hv24_8, e.nu24_8, e.nv24_8, e.tu24_8, e.tv24_8}};
    };
    static constexpr bool kRounded[7] = {true, true, true, true, true, true, true};
    twinSpan<7>(y, end(a), end(b), kRounded, target, [&](const int32_t* v) {
        uint32_t light = 0;  // z, hu, hv, nu, nv, tu, tv
        if (!bumpLightAt(texelIndex(v[1], v[2]), uint32_t(v[3]) >> kFrac24_8,
                         uint32_t(v[4]) >> kFrac24_8, highlight, heights, light)) {
            return 0u;
        }
        return multiplyBytes(light, texture[texelIndex(v[5], v[6])]);
    });
}

namespace raster_detail {

bool bumpTextureRowsCoverNoPixel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                 int32_t y3) {
    // Corners with no attributes: the columns step alone, as in drawBumpTextureTriangle.
    auto corner = [](int32_t x, int32_t y) {
        return BumpTextureVertex{packScreenPoint(int16_t(x), int16_t(y)), 0, 0, 0, 0, 0, 0, 0};
    };
    const BumpTextureVertex v1 = corner(x1, y1), v2 = corner(x2, y2), v3 = corner(x3, y3);
    BumpTextureEdge longEdge = BumpTextureEdge::between(v1, v3);
    // The middle corner's row first, where the lower edge starts at x2: a face wider than
    // a sliver shows a pixel there.
    if (y1 < y2 && y2 < y3) {
        const int32_t x = wrapAdd(lane<0>(longEdge.a), wrapMul(lane<0>(longEdge.aStep), y2 - y1));
        if (x >> kFrac24_8 != x2) return false;
    }
    BumpTextureEdge other = BumpTextureEdge::between(v1, v2);
    for (int32_t y = y1; y < y3; ++y) {
        if (y == y2) other = BumpTextureEdge::between(v2, v3);
        if (longEdge.column() != other.column()) return false;
        longEdge.advance();
        other.advance();
    }
    return true;
}

}  // namespace raster_detail

void drawBumpTextureTriangle(const BumpTextureVertex v[3], const uint32_t* highlight,
                             const uint8_t* heights, const uint32_t* texture, RenderTarget target) {
    walkVisibleRows<BumpTextureEdge>(
        v, target.rows,
        [=] [[gnu::always_inline]] (int y, const BumpTextureEdge& left,
                                    const BumpTextureEdge& right) {
            TwoVectorRow row;
            if (!startTwoVectorRow(y, left.end(), right.end(), target, row, kRowSteps)) return;
            prefetchNextRow(target, row.run);
            bumpTextureRow(row, highlight, heights, texture);
        });
}

// Double texture: a texture texel times an environment (highlight) texel, byte by byte.
#include <emmintrin.h>

#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/span_twin.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// A pixel of the last (width mod 4), at coordinates tu, tv, nu, nv.
void doubleTexturePixel(uint32_t* pixel, int32_t* depth, int32_t z24_8, __m128i coords,
                        const uint32_t* highlight, const uint32_t* texture) {
    if (z24_8 >= *depth) return;
    __m128i at = wholeCoords(coords).texels;
    *pixel = multiplyBytes(texture[lane<0>(at)], highlight[lane<2>(at)]);
    *depth = z24_8;
}

// Four pixels per step while four are left, lane k of each attribute starting at
// value + k * step; then the last pixels one at a time with the values their lanes would
// have had.
[[gnu::always_inline]] inline void doubleTexturePixels(const MapRow& row, const uint32_t* highlight,
                                                       const uint32_t* texture,
                                                       RenderTarget target) {
    uint32_t* pixel = target.pixels + row.pixels.offset;
    int32_t* depth = target.depth + row.pixels.offset;
    int left = row.pixels.count;
    const int32_t zStep = row.zStep;  // in a local: the pixel stores might alias the row
    int32_t zAt = row.z;
    const __m128i coordStep = row.coordStep;
    __m128i coordsAt = row.coords;  // tu, tv, nu, nv at the first pixel not yet drawn
    if (left >= 4) {
        __m128i c[4], cStep[4];  // tu, tv, nu, nv
        pixelLanes(coordsAt, coordStep, c);
        groupSteps(coordStep, cStep);
        const uint32_t step = uint32_t(zStep);
        __m128i z =
            _mm_add_epi32(_mm_set1_epi32(zAt),
                          _mm_setr_epi32(0, int32_t(step), int32_t(2 * step), int32_t(3 * step)));
        const __m128i zStep4 = _mm_set1_epi32(int32_t(4 * step));
        for (; left >= 4; left -= 4, pixel += 4, depth += 4) {
            drawGroup(pixel, depth, z, [&] [[gnu::always_inline]] () {
                __m128i t = gatherTexels(texture, texelIndices(c[0], c[1]));
                __m128i l = gatherTexels(highlight, texelIndices(c[2], c[3]));
                return multiplyBytes4(t, l);
            });
            z = _mm_add_epi32(z, zStep4);
            c[0] = _mm_add_epi32(c[0], cStep[0]);
            c[1] = _mm_add_epi32(c[1], cStep[1]);
            c[2] = _mm_add_epi32(c[2], cStep[2]);
            c[3] = _mm_add_epi32(c[3], cStep[3]);
            zAt = int32_t(uint32_t(zAt) + 4 * step);
            coordsAt = _mm_add_epi32(coordsAt, _mm_slli_epi32(coordStep, 2));
        }
    }

    for (int k = 0; k < left; ++k) {
        doubleTexturePixel(pixel + k, depth + k, zAt, coordsAt, highlight, texture);
        zAt = wrapAdd(zAt, zStep);
        coordsAt = _mm_add_epi32(coordsAt, coordStep);
    }
}

}  // namespace

void doubleTextureSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
                       const uint32_t* texture, RenderTarget target) {
    mapSpan(y, a, b,
            [&](const MapRow& row) { doubleTexturePixels(row, highlight, texture, target); });
}

void doubleTextureSpanScalar(int y, const MapSpanEnd& a, const MapSpanEnd& b,
                             const uint32_t* highlight, const uint32_t* texture,
                             RenderTarget target) {
    static constexpr bool kRounded[5] = {false, true, true, true, true};
    twinSpan<5>(y, twinEnd(a), twinEnd(b), kRounded, target, [&](const int32_t* v) {
        return multiplyBytes(texture[texelIndex(v[1], v[2])], highlight[texelIndex(v[3], v[4])]);
    });
}

// Same edge set-up as the bump drawer; each row is one 4-wide span.
void drawDoubleTextureTriangle(const BumpVertex v[3], const uint32_t* highlight,
                               const uint32_t* texture, RenderTarget target) {
    walkMapTriangle(v, target, [=] [[gnu::always_inline]] (const MapRow& row) {
        doubleTexturePixels(row, highlight, texture, target);
    });
}

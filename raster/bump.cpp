// Bump mapping: a highlight texel chosen by the normal's map position, shifted by the local
// slope of the height map.
#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/span_twin.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// Four pixels per step while four are left; then the last pixels one at a time, their
// coordinates stepping in one vector, each pixel that passes taking what it needs from it.
[[gnu::always_inline]] inline void bumpPixels(const MapRow& row, const uint32_t* highlight,
                                              const uint8_t* heights, RenderTarget target) {
    uint32_t* pixel = target.pixels + row.pixels.offset;
    int32_t* depth = target.depth + row.pixels.offset;
    int left = row.pixels.count;
    int32_t z = row.z;
    const int32_t zStep = row.zStep;
    __m128i coords = row.coords;
    const __m128i coordStep = row.coordStep;
    if (left >= kShortestGroupedRow) {
        __m128i c[4], cStep[4];  // tu, tv, nu, nv
        pixelLanes(coords, coordStep, c);
        groupSteps(coordStep, cStep);
        const uint32_t step = uint32_t(zStep);
        __m128i zLanes =
            _mm_add_epi32(_mm_set1_epi32(z),
                          _mm_setr_epi32(0, int32_t(step), int32_t(2 * step), int32_t(3 * step)));
        const __m128i zStep4 = _mm_set1_epi32(int32_t(4 * step));
        for (; left >= 4; left -= 4, pixel += 4, depth += 4) {
            drawGroup(pixel, depth, zLanes, [&] [[gnu::always_inline]] () {
                return bumpLights4(texelIndices(c[0], c[1]), _mm_srli_epi32(c[2], kFrac24_8),
                                   _mm_srli_epi32(c[3], kFrac24_8), highlight, heights);
            });
            zLanes = _mm_add_epi32(zLanes, zStep4);
            c[0] = _mm_add_epi32(c[0], cStep[0]);
            c[1] = _mm_add_epi32(c[1], cStep[1]);
            c[2] = _mm_add_epi32(c[2], cStep[2]);
            c[3] = _mm_add_epi32(c[3], cStep[3]);
            z = int32_t(uint32_t(z) + 4 * step);
            coords = _mm_add_epi32(coords, _mm_slli_epi32(coordStep, 2));
        }
    }
    for (int i = 0; i < left; ++i) {
        if (z < depth[i]) {
            WholeCoords whole = wholeCoords(coords);
            uint64_t normal =
                uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(whole.whole, whole.whole)));
            // Off the map the pixel is black, and its depth still hides what lies behind.
            uint32_t light = 0;
            bumpLightAt(uint32_t(lane<0>(whole.texels)), uint32_t(normal), uint32_t(normal >> 32),
                        highlight, heights, light);
            pixel[i] = light;
            depth[i] = z;
        }
        z = wrapAdd(z, zStep);
        coords = _mm_add_epi32(coords, coordStep);
    }
}

}  // namespace

void bumpSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
              const uint8_t* heights, RenderTarget target) {
    mapSpan(y, a, b, [&](const MapRow& row) { bumpPixels(row, highlight, heights, target); });
}

void bumpSpanScalar(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
                    const uint8_t* heights, RenderTarget target) {
    static constexpr bool kRounded[5] = {false, true, true, true, true};
    twinSpan<5>(y, twinEnd(a), twinEnd(b), kRounded, target, [&](const int32_t* v) {
        uint32_t light = 0;  // z, tu, tv, nu, nv
        bumpLightAt(texelIndex(v[1], v[2]), uint32_t(v[3]) >> kFrac24_8,
                    uint32_t(v[4]) >> kFrac24_8, highlight, heights, light);
        return light;
    });
}

void drawBumpTriangle(const BumpVertex v[3], const uint32_t* highlight, const uint8_t* heights,
                      RenderTarget target) {
    walkMapTriangle(v, target, [=] [[gnu::always_inline]] (const MapRow& row) {
        bumpPixels(row, highlight, heights, target);
    });
}

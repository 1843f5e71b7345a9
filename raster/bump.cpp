// Bump mapping: a highlight texel chosen by the normal's map position, shifted by the local
// slope of the height map.
#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// The coordinates step in one vector; a pixel that passes takes what it needs from it.
[[gnu::always_inline]] inline void bumpPixels(const MapRow& row, const uint32_t* highlight,
                                              const uint8_t* heights, RenderTarget target) {
    uint32_t* pixel = target.pixels + row.pixels.offset;
    int32_t* depth = target.depth + row.pixels.offset;
    int32_t z = row.z;
    const int32_t zStep = row.zStep;
    __m128i coords = row.coords;
    const __m128i coordStep = row.coordStep;
    const int count = row.pixels.count;
    for (int i = 0; i < count; ++i) {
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

void drawBumpTriangle(const BumpVertex v[3], const uint32_t* highlight, const uint8_t* heights,
                      RenderTarget target) {
    walkMapTriangle(v, target, [=] [[gnu::always_inline]] (const MapRow& row) {
        bumpPixels(row, highlight, heights, target);
    });
}

// Bump mapping: a highlight texel chosen by the normal's map position, shifted by the local
// slope of the height map.
#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/span_twin.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// A pixel of a bump row: the bump light at its coordinates, black where that leaves the map
// (its depth still hides what lies behind).
struct BumpPixel : MapCoords {
    const uint32_t* highlight;
    const uint8_t* heights;

    [[gnu::always_inline]] uint32_t colour() const {
        WholeCoords whole = wholeCoords(coords);
        uint64_t normal = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(whole.whole, whole.whole)));
        uint32_t light = 0;
        bumpLightAt(uint32_t(lane<0>(whole.texels)), uint32_t(normal), uint32_t(normal >> 32),
                    highlight, heights, light);
        return light;
    }
    [[gnu::always_inline]] __m128i colours(const AttributeLanes& c) const {
        return bumpLights4(texelIndices(c.a, c.b), _mm_srli_epi32(c.c, kFrac24_8),
                           _mm_srli_epi32(c.d, kFrac24_8), highlight, heights);
    }
};

[[gnu::always_inline]] inline void bumpRow(const MapRow& row, const uint32_t* highlight,
                                           const uint8_t* heights) {
    drawMapRow<MapLanes<BumpPixel>>(row.run, BumpPixel{row.at, highlight, heights});
}

}  // namespace

void bumpSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
              const uint8_t* heights, RenderTarget target) {
    mapSpan(y, a, b, target, [&](const MapRow& row) { bumpRow(row, highlight, heights); });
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
        bumpRow(row, highlight, heights);
    });
}

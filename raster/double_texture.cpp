// Double texture: a texture texel times an environment (highlight) texel, byte by byte.
#include <emmintrin.h>

#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/span_twin.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// A pixel of a double-texture row: the texture texel at (tu, tv) times the highlight texel
// at (nu, nv).
struct DoubleTexturePixel : MapCoords {
    const uint32_t* highlight;
    const uint32_t* texture;

    [[gnu::always_inline]] uint32_t colour() const {
        __m128i at = wholeCoords(coords).texels;
        return multiplyBytes(texture[uint32_t(lane<0>(at))], highlight[uint32_t(lane<2>(at))]);
    }
    [[gnu::always_inline]] __m128i colours(const AttributeLanes& c) const {
        __m128i t = gatherTexels(texture, texelIndices(c.a, c.b));
        __m128i l = gatherTexels(highlight, texelIndices(c.c, c.d));
        return multiplyBytes4(t, l);
    }
};

// Double-texture rows go in groups from twelve pixels: on shorter rows setting up the lanes,
// and setting aside the walk's registers for them, costs more than the groups save over
// pixels one by one, which read no texels where the depth test fails.
constexpr int kShortestDoubleTextureGroupedRow = 12;

[[gnu::always_inline]] inline void doubleTextureRow(const MapRow& row, const uint32_t* highlight,
                                                    const uint32_t* texture) {
    drawMapRow<MapLanes<DoubleTexturePixel>, kShortestDoubleTextureGroupedRow>(
        row.run, DoubleTexturePixel{row.at, highlight, texture});
}

}  // namespace

void doubleTextureSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
                       const uint32_t* texture, RenderTarget target) {
    mapSpan(y, a, b, target, [&](const MapRow& row) { doubleTextureRow(row, highlight, texture); });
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
        doubleTextureRow(row, highlight, texture);
    });
}

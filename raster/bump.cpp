// Bump mapping: a highlight texel chosen by the normal's map position, shifted by the local
// slope of the height map.
#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

[[gnu::always_inline]] inline void bumpPixels(const MapRow& row, const uint32_t* highlight,
                                              const uint8_t* heights, RenderTarget target) {
    uint32_t* pixel = target.pixels + row.pixels.offset;
    int32_t* depth = target.depth + row.pixels.offset;
    int32_t z = row.z;
    uint32_t tu = row.coords[0], tv = row.coords[1], nu = row.coords[2], nv = row.coords[3];
    // Steps in locals: the row sits in memory that the pixel stores might alias.
    const int32_t zStep = row.zStep;
    const uint32_t tuStep = row.coordStep[0], tvStep = row.coordStep[1];
    const uint32_t nuStep = row.coordStep[2], nvStep = row.coordStep[3];
    const int count = row.pixels.count;
    for (int i = 0; i < count; ++i) {
        if (z < depth[i]) {
            // Off the map the pixel is black, and its depth still hides what lies behind.
            uint32_t light = 0;
            bumpLight(tu, tv, nu, nv, highlight, heights, light);
            pixel[i] = light;
            depth[i] = z;
        }
        z = wrapAdd(z, zStep);
        tu += tuStep;
        tv += tvStep;
        nu += nuStep;
        nv += nvStep;
    }
}

}  // namespace

void bumpSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
              const uint8_t* heights, RenderTarget target) {
    mapSpan(y, a, b, [&](const MapRow& row) { bumpPixels(row, highlight, heights, target); });
}

void drawBumpTriangle(const BumpVertex v[3], const uint32_t* highlight, const uint8_t* heights,
                      RenderTarget target) {
    walkMapTriangle(v, target,
                    [&](const MapRow& row) { bumpPixels(row, highlight, heights, target); });
}

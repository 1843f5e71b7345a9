// Bump mapping: a highlight texel chosen by the normal's map position, shifted by the local
// slope of the height map.
#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

void bumpPixels(const MapRow& row, const uint32_t* highlight, const uint8_t* heights,
                RenderTarget target) {
    uint32_t* pixel = target.pixels + row.pixels.offset;
    int32_t* depth = target.depth + row.pixels.offset;
    int32_t z = row.z;
    uint32_t tu = lane<0>(row.coords), tv = lane<1>(row.coords);
    uint32_t nu = lane<2>(row.coords), nv = lane<3>(row.coords);
    const uint32_t tuStep = lane<0>(row.coordStep), tvStep = lane<1>(row.coordStep);
    const uint32_t nuStep = lane<2>(row.coordStep), nvStep = lane<3>(row.coordStep);
    for (int i = 0; i < row.pixels.count; ++i) {
        if (z < depth[i]) {
            // Off the map the pixel is black, and its depth still hides what lies behind.
            uint32_t light = 0;
            bumpLight(tu, tv, nu, nv, highlight, heights, light);
            pixel[i] = light;
            depth[i] = z;
        }
        z = wrapAdd(z, row.zStep);
        tu += tuStep;
        tv += tvStep;
        nu += nuStep;
        nv += nvStep;
    }
}

}  // namespace

void bumpSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
              const uint8_t* heights, RenderTarget target) {
    MapRow row;
    if (startMapRow(y, mapEnd(a), mapEnd(b), row)) bumpPixels(row, highlight, heights, target);
}

void drawBumpTriangle(const BumpVertex v[3], const uint32_t* highlight, const uint8_t* heights,
                      RenderTarget target) {
    walkMapTriangle(v, [&](const MapRow& row) { bumpPixels(row, highlight, heights, target); });
}

// Bump mapping: a highlight texel chosen by the normal's map position, shifted by the local
// slope of the height map.
#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

void bumpSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
              const uint8_t* heights, RenderTarget target) {
    MapSpanRun run;
    if (!startMapSpan(y, a, b, run)) return;
    uint32_t* pixel = target.pixels + run.offset;
    int32_t* depth = target.depth + run.offset;
    for (int i = 0; i < run.count; ++i) {
        if (run.z24_8 < depth[i]) {
            // Off the map the pixel is black, and its depth still hides what lies behind.
            uint32_t light = 0;
            bumpLight(run.tu24_8, run.tv24_8, run.nu24_8, run.nv24_8, highlight, heights, light);
            pixel[i] = light;
            depth[i] = run.z24_8;
        }
        run.z24_8 = wrapAdd(run.z24_8, run.zStep);
        run.tu24_8 = wrapAdd(run.tu24_8, run.tuStep);
        run.tv24_8 = wrapAdd(run.tv24_8, run.tvStep);
        run.nu24_8 = wrapAdd(run.nu24_8, run.nuStep);
        run.nv24_8 = wrapAdd(run.nv24_8, run.nvStep);
    }
}

void drawBumpTriangle(const BumpVertex v[3], const uint32_t* highlight, const uint8_t* heights,
                      RenderTarget target) {
    walkBumpTriangle(v, [&](int y, const MapSpanEnd& a, const MapSpanEnd& b) {
        bumpSpan(y, a, b, highlight, heights, target);
    });
}

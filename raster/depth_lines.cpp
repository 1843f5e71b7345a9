#include "raster/depth_line_walk.h"

void drawGouraudLine(const GouraudLineEnd& a, const GouraudLineEnd& b, RenderTarget target) {
    depth_line_detail::gouraudLine(a, b, target);
}

void drawTexturedLine(const TexturedLineEnd& a, const TexturedLineEnd& b, const uint32_t* map,
                      RenderTarget target) {
    depth_line_detail::texturedLine(a, b, map, target);
}

void drawGouraudLines(FaceList list, const GouraudLineEnd* ends, RenderTarget target) {
    eachFace(list, [&](const Face& f, int) {
        depth_line_detail::gouraudLine(ends[f.a], ends[f.b], target);
    });
}

void drawTexturedLines(FaceList list, const TexturedLineEnd* ends, const uint32_t* map,
                       RenderTarget target) {
    eachFace(list, [&](const Face& f, int) {
        depth_line_detail::texturedLine(ends[f.a], ends[f.b], map, target);
    });
}

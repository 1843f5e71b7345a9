/*
 * Draws depth lines one at a time or one per face of a list; the list overloads for both face
 * types deduce one shared template, whose loop hands each accepted face's two line ends to the
 * same walk as the single-line calls.
 */
#include "raster/depth_line_walk.h"

void drawGouraudLine(const GouraudLineEnd& a, const GouraudLineEnd& b, RenderTarget target) {
    depth_line_detail::gouraudLine(a, b, target);
}

void drawTexturedLine(const TexturedLineEnd& a, const TexturedLineEnd& b, const uint32_t* map,
                      RenderTarget target) {
    depth_line_detail::texturedLine(a, b, map, target);
}

namespace {

template <typename FaceType>
void gouraudLines(FaceListOf<FaceType> list, const GouraudLineEnd* ends, RenderTarget target) {
    // The line joins corners a and b, yet eachFace also checks c: with vertexCount 4, face (0, 1,
    // 7) draws nothing.
    eachFace(list, [&](const FaceType& f, int) {
        depth_line_detail::gouraudLine(ends[f.a], ends[f.b], target);
    });
}

// One map serves the whole list; texture coordinates can differ only through the ends.
template <typename FaceType>
void texturedLines(FaceListOf<FaceType> list, const TexturedLineEnd* ends, const uint32_t* map,
                   RenderTarget target) {
    eachFace(list, [&](const FaceType& f, int) {
        depth_line_detail::texturedLine(ends[f.a], ends[f.b], map, target);
    });
}

}  // namespace

// `ends` must hold at least list.vertexCount entries, since that count is the only bound on the
// indices.
void drawGouraudLines(FaceList list, const GouraudLineEnd* ends, RenderTarget target) {
    gouraudLines(list, ends, target);
}
void drawGouraudLines(ModelFaceList list, const GouraudLineEnd* ends, RenderTarget target) {
    gouraudLines(list, ends, target);
}

void drawTexturedLines(FaceList list, const TexturedLineEnd* ends, const uint32_t* map,
                       RenderTarget target) {
    texturedLines(list, ends, map, target);
}
void drawTexturedLines(ModelFaceList list, const TexturedLineEnd* ends, const uint32_t* map,
                       RenderTarget target) {
    texturedLines(list, ends, map, target);
}

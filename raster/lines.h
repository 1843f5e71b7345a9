// The line drawers.
#pragma once

#include <cstdint>

#include "raster/face_list.h"
#include "raster/raster.h"

// Where the plain line draws: pixel (x, y) is pixels[y * pitch + x], in the rows of `rows`
// alone.
struct LineTarget {
    uint32_t* pixels;
    int32_t pitch;
    RowBand rows{0, INT32_MAX};
};

constexpr uint32_t kPlainLineColour = 0x0000FF00u;

// A green line between two points inside the target, no depth, no clipping: the caller
// keeps both endpoints inside. Of the rows outside target.rows nothing is drawn, and the
// others get what drawing the whole line gives them.
void drawPlainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineTarget target);

struct GouraudLineEnd {
    int16_t x, y, z;
    uint16_t r, g, b;
};
struct TexturedLineEnd {
    int16_t x, y, z;
    uint16_t u, v;
};

// Depth-tested lines, drawn whole or not at all (an endpoint outside the buffer draws
// nothing); the start endpoint is drawn, the end endpoint is not. Only the pixels in
// target.rows are drawn, with the values the whole line gives them.
void drawGouraudLine(const GouraudLineEnd& a, const GouraudLineEnd& b, RenderTarget target);
// Texels of `map`; the texel index is reduced modulo 512 x 512, so a coordinate of 512
// never reads outside the map.
void drawTexturedLine(const TexturedLineEnd& a, const TexturedLineEnd& b, const uint32_t* map,
                      RenderTarget target);

// The line modes: for every face of the list that eachFace visits, the face's first edge,
// from ends[a] to ends[b], in array order (list.vertexCount counts the ends). One call per
// frame, so that the drawer's set-up stays in registers from one line to the next. The
// list comes by value: a caller's list whose address escaped would be reloaded from memory
// in its own face loops.
void drawGouraudLines(FaceList list, const GouraudLineEnd* ends, RenderTarget target);
void drawGouraudLines(ModelFaceList list, const GouraudLineEnd* ends, RenderTarget target);
// Texels of `map`, as drawTexturedLine.
void drawTexturedLines(FaceList list, const TexturedLineEnd* ends, const uint32_t* map,
                       RenderTarget target);
void drawTexturedLines(ModelFaceList list, const TexturedLineEnd* ends, const uint32_t* map,
                       RenderTarget target);

// Per-face set-up: forms what the current mode's drawer needs for each corner (map
// coordinates from the rotated normals, colours from the diffuse map, texture
// coordinates, depths) and calls that drawer for every face of the frame.
#pragma once

#include <cstdint>

#include "pipeline/render_mode.h"
#include "raster/lines.h"
#include "raster/triangles.h"
#include "scene/types.h"

// One vertex after this frame's projection.
struct ProjectedVertex {
    ScreenPoint p;
    int16_t z;
    float zf;
};

// What a corner's values are formed from, vertex by vertex.
struct CornerSources {
    const Float3* normals;      // rotated, one per vertex
    const TexCoord* texCoords;  // one per vertex
    const uint32_t* diffuse;    // 512 x 512, element v * 512 + u
};

// Everything a face is drawn from and into.
struct DrawSources {
    CornerSources corners;
    const uint32_t* highlight;  // 512 x 512 each
    const uint32_t* texture;
    const uint8_t* heights;
    RenderTarget target;  // the plain line draws into its pixels with the frame's pitch
};

// One frame's faces and what they are drawn from.
struct FrameFaces {
    const ProjectedVertex* vertices;  // this frame's projection, one per mesh vertex
    int vertexCount;
    const Face* faces;
    int faceCount;
    DrawSources sources;
};

// Draws every face of the frame in `mode`, in array order, with the mode's drawer: the
// triangle, or for the line modes the edge from corner 0 to corner 1. What a drawer takes
// for a corner depends on its vertex alone, so each vertex's values are formed once for
// the frame. Faces with an index of vertexCount or more are skipped; Points draws nothing
// (renderFrame plots its corners).
void drawFrameFaces(const FrameFaces& frame, RenderMode mode);
// drawFrameFaces's stores back to their process-start zero; resetFrameStores
// (pipeline/frame.h) calls it with the rest of the frame path's stores.
void resetFaceStores();

// Per-face set-up: forms what the current mode's drawer needs for each corner (map
// coordinates from the rotated normals, colours from the diffuse map, texture
// coordinates, depths) and calls that drawer for every face of the frame.
#pragma once

#include <cstddef>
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

// The most bytes a mode's corner values take for one vertex.
constexpr std::size_t kCornerBytes = 20;

// Where a frame's faces are set up, one entry per vertex (per face for the colours); the
// frame path owns them (pipeline/frame.h) and each frame rewrites what it reads.
struct FaceStores {
    std::byte* corners;     // kCornerBytes per vertex, as operator new aligns: the mode's corners
    uint32_t* texelAt;      // the diffuse texel of each vertex's colour
    uint32_t* faceColours;  // the flat modes' colour of each face
};

// One frame's faces (the Mesh's or the model store's) and what they are drawn from.
template <typename FaceType>
struct FrameFaces {
    const ProjectedVertex* vertices;  // this frame's projection, one per mesh vertex
    int vertexCount;
    const FaceType* faces;
    int faceCount;
    DrawSources sources;
    FaceStores stores;
};

// Draws every face of the frame in `mode`, in array order, with the mode's drawer: the
// triangle, or for the line modes the edge from corner 0 to corner 1. What a drawer takes
// for a corner depends on its vertex alone, so each vertex's values are formed once for
// the frame. Faces with an index of vertexCount or more are skipped, and so are triangles
// whose corners leave no pixel to draw (coversNoPixel, raster/triangles.h); Points draws
// nothing (renderFrame plots its corners).
void drawFrameFaces(const FrameFaces<Face>& frame, RenderMode mode);
void drawFrameFaces(const FrameFaces<ModelFace>& frame, RenderMode mode);

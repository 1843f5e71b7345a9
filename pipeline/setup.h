// Per-face set-up: forms what the current mode's drawer needs for each corner (map
// coordinates from the rotated normals, colours from the diffuse map, texture
// coordinates, depths) and calls that drawer.
#pragma once

#include <cstdint>

#include "pipeline/render_mode.h"
#include "raster/lines.h"
#include "raster/triangles.h"
#include "scene/types.h"

// One face after projection, corners in the face's own order.
struct ProjectedFace {
    ScreenPoint p[3];   // round(x scale + 600), round(y scale + 337)
    int16_t z[3];       // round(z scale + 1000)
    float zf[3];        // z scale + 1000, rounded to float (float-depth mode only)
    uint16_t index[3];  // vertex indices, for normals and texture coordinates
};

// One vertex after this frame's projection: what projectFace gives for every corner that
// uses it.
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

// Calls exactly one drawer for `mode` (none for Points, whose corners renderFrame plots).
// The line modes draw the edge from corner 0 to corner 1 only.
void setUpFace(const ProjectedFace& face, RenderMode mode, const DrawSources& src);

// The pieces setUpFace is made of, on explicit sources so that each can be checked
// without a drawer.

// The map coordinate of the sum of three normals divided by 3: round(255 s / 3 + 255)
// per component in double, clamped into 0..511 as mapCoordFromNormal clamps (NaN gives 0).
TexCoord averageMapCoord(Float3 n0, Float3 n1, Float3 n2);
// The flat modes' colour: the diffuse texel at the average normal's map coordinate read
// transposed (row from x, column from y), top byte 0xFF.
uint32_t flatFaceColour(Float3 n0, Float3 n1, Float3 n2, const uint32_t* diffuse);

// Corner k of the face, as each kind of drawer takes it. Colours are the diffuse texel
// at the normal's map coordinate (column u, row v) split into channels; texture
// coordinates are passed unchanged, 512 included.
GouraudVertex gouraudCorner(const ProjectedFace& face, int k, const CornerSources& src);
// The normal's map coordinate (environment modes) or the texture coordinate.
TexturedVertex normalCoordCorner(const ProjectedFace& face, int k, const CornerSources& src);
TexturedVertex texCoordCorner(const ProjectedFace& face, int k, const CornerSources& src);
GouraudTexturedVertex gouraudTexturedCorner(const ProjectedFace& face, int k,
                                            const CornerSources& src);
// tu, tv the texture coordinate, nu, nv the normal's map coordinate.
BumpVertex bumpCorner(const ProjectedFace& face, int k, const CornerSources& src);
// The bump corner with the texture coordinate a second time.
BumpTextureVertex bumpTextureCorner(const ProjectedFace& face, int k, const CornerSources& src);

// The same values for vertex i of the mesh, projected as v: what every corner using the
// vertex gets.
GouraudVertex gouraudVertex(const ProjectedVertex& v, uint16_t i, const CornerSources& src);
TexturedVertex normalCoordVertex(const ProjectedVertex& v, uint16_t i, const CornerSources& src);
TexturedVertex texCoordVertex(const ProjectedVertex& v, uint16_t i, const CornerSources& src);
GouraudTexturedVertex gouraudTexturedVertex(const ProjectedVertex& v, uint16_t i,
                                            const CornerSources& src);
BumpVertex bumpVertex(const ProjectedVertex& v, uint16_t i, const CornerSources& src);
BumpTextureVertex bumpTextureVertex(const ProjectedVertex& v, uint16_t i, const CornerSources& src);

// The plain line's endpoint test: both points within columns 0..1199 and rows 0..674.
bool plainLineInside(ScreenPoint a, ScreenPoint b);

// One frame's faces and what they are drawn from.
struct FrameFaces {
    const ProjectedVertex* vertices;  // this frame's projection, one per mesh vertex
    int vertexCount;
    const Face* faces;
    int faceCount;
    DrawSources sources;
};

// Draws every face of the frame in `mode`, in array order, from the frame's projected
// vertices: what setUpFace does for each face projected on its own, with each vertex's
// corner values formed once for the frame. Faces with an index of vertexCount or more
// are skipped; Points draws nothing (renderFrame plots its corners).
void drawFrameFaces(const FrameFaces& frame, RenderMode mode);
// drawFrameFaces's stores back to their process-start zero; resetFrameStores
// (pipeline/frame.h) calls it with the rest of the frame path's stores.
void resetFaceStores();

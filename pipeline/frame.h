// One frame: clear (or fade), rotate the mesh, project every face and hand it to the
// current mode's set-up.
#pragma once

#include <cstdint>

#include "app/settings.h"
#include "raster/raster.h"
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

// Rotation step per frame, one unit in the last place below the float nearest pi/128.
constexpr uint32_t kAngleStepBits = 0x3CC90FDAu;

// Draws the frame for settings.frameCounter into the frame and depth buffers from the
// mesh store. Nothing is allocated.
void renderFrame(const ViewSettings& settings);

// The frame's first two steps: the frame buffer cleared (or faded when the trail is on)
// and the depth buffer set to the mode's clear value.
void clearFrameBuffers(const ViewSettings& settings);

// This frame's rotated vertices and normals (one per mesh vertex).
const Float3* rotatedVertices();
const Float3* rotatedNormals();

// The steps of renderFrame, for tests and benchmarks.

// Zeroes the frame buffer, or fades it with one trail pass when settings.trail is set.
void clearFrame(const ViewSettings& settings);
// Fills the depth buffer with 5000.0 in 16.16, or with the float 6000.1 in the
// float-depth mode.
void clearDepth(RenderMode mode);
// The four rotation values of a frame, each rounded to float: angle a from the frame
// counter, angle b twice a (file and tetrahedron) or a fixed 10 degrees (built-in shape
// and lathe).
struct Rotation {
    float cosA, sinA, cosB, sinB;
};
Rotation frameRotation(uint32_t frameCounter, ObjectSource source);
// Turns a point about x by b, then about y by a: each coordinate is formed in double and
// rounded to float once.
Float3 rotatePoint(Float3 p, const Rotation& r);
// rotatePoint for `count` points, two coordinates at a time in SSE2 lanes.
void rotatePoints(const Float3* in, Float3* out, int count, const Rotation& r);
// Projects one rotated point with the settings' scale and offsets.
ProjectedVertex projectVertex(Float3 rotated, const ViewSettings& settings);
// projectVertex for `count` points.
void projectVertices(const Float3* rotated, ProjectedVertex* out, int count,
                     const ViewSettings& settings);
// Projects the corners of face (i0, i1, i2) from `rotated` with the settings' scale and
// offsets.
ProjectedFace projectFace(const Face& face, const Float3* rotated, const ViewSettings& settings);
// This frame's projected vertices (one per mesh vertex).
const ProjectedVertex* projectedVertices();
// Plots the corners white until the first one that is not strictly inside the frame.
void plotCorners(const ProjectedFace& face);

// FNV-1a over the frame buffer's and then the depth buffer's words: one number per frame
// for regression checks.
uint64_t frameChecksum();

// One frame: clear (or fade), rotate the mesh, project every face and hand it to the
// current mode's set-up.
#pragma once

#include <cstdint>

#include "pipeline/render_mode.h"
#include "pipeline/setup.h"
#include "raster/raster.h"
#include "scene/types.h"

// The turn about x: twice the turn about y, so that the object tumbles, or a fixed
// 10 degrees.
enum class Tilt : uint8_t { Tumbling, Fixed };

// The zoom at which the mesh's unit cube spans the frame's height.
constexpr float kStartScale = 337.0f;

// Everything one frame reads besides the stores it draws from.
struct FrameParams {
    RenderMode mode = RenderMode::Points;
    bool trail = false;  // fade the previous frame instead of clearing it
    float scale = kStartScale;
    int16_t centreX = 600;
    int16_t centreY = 337;
    int16_t depthOffset = 1000;
    uint32_t frameCounter = 0;  // 0..255, one rotation step each
    Tilt tilt = Tilt::Tumbling;
};

// Rotation step per frame, one unit in the last place below the float nearest pi/128.
constexpr uint32_t kAngleStepBits = 0x3CC90FDAu;

// Draws the frame for params.frameCounter into the frame and depth buffers from the
// mesh store. Nothing is allocated.
void renderFrame(const FrameParams& params);

// Every store of the frame path back to its process-start zero: the rotated and projected
// vertices, the face drawing's stores and the frame and depth buffers (for tests and
// repeated runs in one process).
void resetFrameStores();

// The frame's first two steps: the frame buffer cleared (or faded when the trail is on)
// and the depth buffer set to the mode's clear value.
void clearFrameBuffers(const FrameParams& params);

// This frame's rotated vertices and normals (one per mesh vertex).
const Float3* rotatedVertices();
const Float3* rotatedNormals();
// What the faces are drawn from: this frame's rotated normals, the mesh's texture
// coordinates, the maps and the frame and depth buffers.
DrawSources frameSources();

// The steps of renderFrame, for tests and benchmarks.

// Zeroes the frame buffer, or fades it with one trail pass when the trail is on.
void clearFrame(bool trail);
// Fills the depth buffer with 5000.0 in 16.16, or with the float 6000.1 in the
// float-depth mode.
void clearDepth(RenderMode mode);
// The four rotation values of a frame, each rounded to float: angle a from the frame
// counter, angle b twice a (tumbling) or a fixed 10 degrees.
struct Rotation {
    float cosA, sinA, cosB, sinB;
};
Rotation frameRotation(uint32_t frameCounter, Tilt tilt);
// Turns a point about x by b, then about y by a: each coordinate is formed in double and
// rounded to float once.
Float3 rotatePoint(Float3 p, const Rotation& r);
// rotatePoint for `count` points, two coordinates at a time in SSE2 lanes.
void rotatePoints(const Float3* in, Float3* out, int count, const Rotation& r);
// Projects one rotated point with the frame's scale and offsets.
ProjectedVertex projectVertex(Float3 rotated, const FrameParams& params);
// projectVertex for `count` points.
void projectVertices(const Float3* rotated, ProjectedVertex* out, int count,
                     const FrameParams& params);
// This frame's projected vertices (one per mesh vertex).
const ProjectedVertex* projectedVertices();

// FNV-1a over the frame buffer's and then the depth buffer's words: one number per frame
// for regression checks.
uint64_t frameChecksum();

// One frame: clear (or fade), rotate the mesh, project every face and hand it to the
// current mode's set-up.
#pragma once

#include <cstdint>

#include "app/settings.h"
#include "raster/raster.h"
#include "scene/types.h"

// One face after projection, corners in the face's own order.
struct ProjectedFace {
    ScreenPoint p[3];     // round(x scale + 600), round(y scale + 337)
    int16_t z[3];         // round(z scale + 1000)
    float zf[3];          // z scale + 1000, rounded to float (float-depth mode only)
    uint16_t index[3];    // vertex indices, for normals and texture coordinates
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

// round(value) to nearest even as a signed 16-bit value; -32768 when it does not fit.
int16_t roundToShort(double value);

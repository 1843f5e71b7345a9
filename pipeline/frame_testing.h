// The frame path's steps one by one and the stores between them, for tests, benchmarks
// and tools: nothing in the program calls them. Each is what renderFrame and the face
// drawing run, not a copy.
#pragma once

#include <cstdint>

#include "pipeline/frame.h"
#include "pipeline/setup.h"
#include "scene/types.h"

// This frame's rotated vertices and normals (one per mesh vertex).
const Float3* rotatedVertices();
const Float3* rotatedNormals();
// This frame's projected vertices (one per mesh vertex).
const ProjectedVertex* projectedVertices();
// What the faces are drawn from: this frame's rotated normals, the mesh's texture
// coordinates, the maps and the frame and depth buffers.
DrawSources frameSources();

// Zeroes the frame buffer, or fades it with one trail pass when the trail is on.
void clearFrame(bool trail);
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

// A frame's turn: the counter's rotation alone while the view turns nothing else, else
// one matrix, the user's turn x the spin x the up axis's turn.
struct FrameTurn {
    bool composed;
    Rotation rotation;
    TurnMatrix matrix;
};
FrameTurn frameTurn(const FrameParams& params);
// The spin's part of a composed turn: the counter's tumble (about x by b, then about y
// by a) or, for the turntable and still, about y by a alone.
TurnMatrix spinTurn(const Rotation& r, Spin spin);
// Turns a point by `t`: each coordinate is its row's three products summed in double,
// left to right, and rounded to float once.
Float3 turnPoint(Float3 p, const TurnMatrix& t);
// turnPoint for `count` points, x and y in the two lanes of SSE2 vectors.
void rotatePoints(const Float3* in, Float3* out, int count, const TurnMatrix& t);
// The frame's turn on `count` points: rotatePoints with the rotation or the matrix.
void turnPoints(const Float3* in, Float3* out, int count, const FrameTurn& turn);
// Projects one rotated point with the frame's scale and offsets.
ProjectedVertex projectVertex(Float3 rotated, const FrameParams& params);

// The map coordinate of the sum of three normals divided by 3: round(255 s / 3 + 255)
// per component in double, clamped into 0..511 as mapCoordFromNormal clamps (NaN gives 0).
TexCoord averageMapCoord(Float3 n0, Float3 n1, Float3 n2);
// The flat modes' colour: the diffuse texel at the average normal's map coordinate read
// transposed (row from x, column from y), top byte 0xFF.
uint32_t flatFaceColour(Float3 n0, Float3 n1, Float3 n2, const uint32_t* diffuse);

// The frame cut into `bands` bands of rows (1 .. 675) whatever the number of threads, 0
// for two per thread: the bands' frame equals the whole frame at every count.
void setFrameBandCount(int bands);

// FNV-1a over the frame buffer's and then the depth buffer's words: one number per frame
// for regression checks.
uint64_t frameChecksum();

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
    uint32_t* faceBands;    // the bands a face's rows touch (FrameBands), one per face
    uint32_t* bandLists;    // each band's faces, part by part: bandListRoom(faces) entries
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

// The frame cut into `count` bands of whole rows, top to bottom, for threads to draw side
// by side. The bands share out the rows where something is drawn (`drawn`), each at least
// one row of it; the first also holds the rows above, the last those below.
constexpr int kMaxBands = kFrameHeight;
struct FrameBands {
    int count = 1;
    RowBand drawn{};
    uint16_t bandOfRow[kFrameHeight]{};
    // Where each band's rows of `drawn` begin; the entry after the last is drawn.end.
    uint16_t firstRow[kMaxBands + 1]{0, kFrameHeight};

    // count clamped into 1 .. the rows of `drawn` (1 .. 675), each band as many rows as
    // the next, give or take one.
    void split(int bands, RowBand drawnRows = {});
    // The same, but each band about as much of the work of the rows as the next:
    // rowWork[y] for row y of `drawn` (any value up to 2^20), plus one.
    void splitByWork(int bands, RowBand drawnRows, const uint32_t* rowWork);
    RowBand rows(int band) const {
        return {band == 0 ? 0 : firstRow[band],
                band == count - 1 ? kFrameHeight : int(firstRow[band + 1])};
    }
};

// The faces of each band of each part of the faces (a range of them), in order: band b
// draws part 0's list for b, then part 1's, and so on. A part whose faces touch more bands
// than its room holds has no lists, and its faces are read one by one instead.
constexpr int kMaxFaceParts = 257;
struct BandLists {
    int parts = 1;
    int bands = 1;
    bool listed[kMaxFaceParts];
    uint32_t start[kMaxFaceParts][kMaxBands];
    uint32_t count[kMaxFaceParts][kMaxBands];

    // Part `part` of `faces` faces, and where its lists may go.
    int partFirst(int faces, int part) const { return int(int64_t(faces) * part / parts); }
    static uint32_t roomFirst(int faces, int part, int parts) {
        return uint32_t(2 * (int64_t(faces) * part / parts) + 64 * part);
    }
};
// The entries FaceStores::bandLists needs for `faces` faces.
constexpr std::size_t bandListRoom(std::size_t faces) {
    return 2 * faces + 64 * kMaxFaceParts;
}

// drawFrameFaces in three steps, each of which may run in parts side by side:
// 1. formFrameCorners: the mode's corner values of vertices first .. end - 1;
// 2. formFaceBands: for the faces of part `part` of lists.parts, the flat modes' colour,
//    the bands that the rows the face may draw touch (skipped faces touch none) and the
//    part's lists;
// 3. drawBandFaces: the faces whose rows touch the band, in array order, drawn into the
//    band's rows alone (frame.sources.target.rows).
// Each step reads what the steps before it wrote for the whole frame. The bands' frames
// together are the frame drawFrameFaces draws, to the bit.
void formFrameCorners(const FrameFaces<Face>& frame, RenderMode mode, int first, int end);
void formFrameCorners(const FrameFaces<ModelFace>& frame, RenderMode mode, int first, int end);
void formFaceBands(const FrameFaces<Face>& frame, RenderMode mode, const FrameBands& bands,
                   BandLists& lists, int part);
void formFaceBands(const FrameFaces<ModelFace>& frame, RenderMode mode, const FrameBands& bands,
                   BandLists& lists, int part);
void drawBandFaces(const FrameFaces<Face>& frame, RenderMode mode, const BandLists& lists,
                   int band);
void drawBandFaces(const FrameFaces<ModelFace>& frame, RenderMode mode, const BandLists& lists,
                   int band);

// The row spans of the Gouraud, textured and flat triangles, and row-by-row twins of those
// triangle drawers (internal to raster/, public to tests and benchmarks). Every span, here
// and in map_spans.h, has one shape: (y, end a, end b, what it reads, target). Each draws
// row y between two ends given in either order: rows outside 0..674, equal columns,
// L >= 1200 and R <= 0 draw nothing; increments come from the unclipped ends; the left
// clip advances the attributes to column 0; the right end is clipped to 1200; L is drawn
// and R is not; a pixel is drawn, with its depth, when its depth is strictly below the
// stored one.
//
// Columns are the floors of 24.8 edge positions, so they lie within +-2^23.
//
// The plain functions run four pixels per step in SSE2 lanes with one packed depth
// compare and masked stores; the last (width mod 4) pixels go as one more masked group,
// or one at a time where such a group would leave the buffers. Each has a pixel-by-pixel
// twin, `...Scalar`, that writes exactly the same pixels and depths.
#pragma once

#include <cstdint>

#include "raster/raster.h"
#include "raster/triangles.h"

// A Gouraud span end: 24.8 depth and whole channels 0..255 (the edge's channels rounded
// down to a unit at every row).
struct GouraudEnd {
    int32_t x;
    int32_t z24_8;
    int32_t r, g, b;
};
// Pixels are 0xFF000000 | R << 16 | G << 8 | B, each channel the floor of its 24.8 value
// read as unsigned and saturated to 255.
void gouraudSpan(int32_t y, const GouraudEnd& a, const GouraudEnd& b, RenderTarget target);
void gouraudSpanScalar(int32_t y, const GouraudEnd& a, const GouraudEnd& b, RenderTarget target);

// A textured span end: 24.8 map coordinates and depth.
struct TexturedEnd {
    int32_t x;
    int32_t u24_8, v24_8;
    int32_t z24_8;
};
// Copies whole texels of the 512 x 512 `map`, texel (u, v) at v * 512 + u; the index
// wraps modulo 262,144, so no coordinate reads outside the map.
void texturedSpan(int32_t y, const TexturedEnd& a, const TexturedEnd& b, const uint32_t* map,
                  RenderTarget target);
void texturedSpanScalar(int32_t y, const TexturedEnd& a, const TexturedEnd& b, const uint32_t* map,
                        RenderTarget target);

// A flat span end with 16.16 depth.
struct FlatEnd {
    int32_t x;
    int32_t z16_16;
};
// Every drawn pixel is `colour` with its top byte forced to 0xFF.
void flatSpan(int32_t y, const FlatEnd& a, const FlatEnd& b, uint32_t colour, RenderTarget target);
void flatSpanScalar(int32_t y, const FlatEnd& a, const FlatEnd& b, uint32_t colour,
                    RenderTarget target);

// A flat span end with float depth.
struct FlatFloatEnd {
    int32_t x;
    float z;
};
// Depths are float lanes: lane k starts at zL + dz * k and every group of four adds
// dz * 4; the last (width mod 4) pixels take the lanes of the group after the full ones.
// The stored depth bits are compared as floats.
void flatSpanFloatDepth(int32_t y, const FlatFloatEnd& a, const FlatFloatEnd& b, uint32_t colour,
                        RenderTarget target);
void flatSpanFloatDepthScalar(int32_t y, const FlatFloatEnd& a, const FlatFloatEnd& b,
                              uint32_t colour, RenderTarget target);

// The triangle drawers walked row by row over every row of the face, each row drawn by
// the scalar twin of its span: the same pixels and depths as the drawers of triangles.h.
void drawGouraudTriangleScalar(const GouraudVertex v[3], RenderTarget target);
void drawTexturedTriangleScalar(const TexturedVertex v[3], const uint32_t* map,
                                RenderTarget target);
void drawFlatTriangleScalar(const FlatVertex v[3], uint32_t colour, RenderTarget target);
void drawFlatTriangleFloatDepthScalar(const FlatFloatVertex v[3], uint32_t colour,
                                      RenderTarget target);

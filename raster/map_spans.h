// Row spans of the map-combining triangle drawers (Gouraud-textured, double texture, bump,
// bump and texture). The drawers call them once per covered row; tests and benchmarks call
// them directly.
//
// Every span takes the row y and the two crossings of the active edges in either order.
// It draws nothing for rows outside 0..674, equal columns, or a span wholly left or right of
// the frame. Increments come from the unclipped ends; the left clip advances every attribute,
// the right end is clipped to 1200; the left column is drawn and the right one is not. A pixel
// is drawn, colour and depth, when its 24.8 depth is strictly below the stored one. Columns
// are those of 24.8 positions, within +-2^23; attribute values may be anything.
//
// Each span has a twin, `...Scalar`, that steps its rules one pixel at a time with plain
// divisions and writes exactly the same pixels and depths.
#pragma once

#include <cstdint>

#include "raster/raster.h"

// A crossing of the Gouraud-textured drawer: integer column; depth, colour channels (0..255
// as 24.8) and texture coordinate in 24.8.
struct GouraudTexturedSpanEnd {
    int x;
    int32_t z24_8;
    int32_t b24_8, g24_8, r24_8;
    int32_t u24_8, v24_8;
};

// A crossing of the double-texture and bump drawers: integer column, 24.8 depth, the texture
// (or height-map) coordinate tu, tv and the normal's map coordinate nu, nv, all 24.8.
struct MapSpanEnd {
    int x;
    int32_t z24_8;
    int32_t tu24_8, tv24_8;
    int32_t nu24_8, nv24_8;
};

// A crossing of the bump-and-texture drawer: integer column, then depth, height-map (hu, hv),
// normal-map (nu, nv) and texture (tu, tv) coordinates, all 24.8.
struct BumpTextureSpanEnd {
    int x;
    int32_t z24_8;
    int32_t hu24_8, hv24_8;
    int32_t nu24_8, nv24_8;
    int32_t tu24_8, tv24_8;
};

// Texel (v * 512 + u, wrapped) with each channel scaled by the colour's integer part:
// (T * k) >> 8. Steps are truncating integer divisions. The top byte stored is 0.
void gouraudTexturedSpan(int y, const GouraudTexturedSpanEnd& a, const GouraudTexturedSpanEnd& b,
                         const uint32_t* texture, RenderTarget target);
void gouraudTexturedSpanScalar(int y, const GouraudTexturedSpanEnd& a,
                               const GouraudTexturedSpanEnd& b, const uint32_t* texture,
                               RenderTarget target);

// Texture texel at (tu, tv) times highlight texel at (nu, nv), byte by byte ((T * L) >> 8),
// both maps wrapped as one linear array. Coordinate steps are single-precision quotients
// rounded to nearest, the depth step a truncating division. Four pixels per step, the last
// (width mod 4) one at a time.
void doubleTextureSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
                       const uint32_t* texture, RenderTarget target);
void doubleTextureSpanScalar(int y, const MapSpanEnd& a, const MapSpanEnd& b,
                             const uint32_t* highlight, const uint32_t* texture,
                             RenderTarget target);

// Highlight texel at column (nv >> 8) + horizontal height slope, row (nu >> 8) + vertical
// slope, the slopes taken around height texel (tu, tv); black where that leaves the map. The
// depth is stored either way.
void bumpSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
              const uint8_t* heights, RenderTarget target);
void bumpSpanScalar(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
                    const uint8_t* heights, RenderTarget target);

// The bump light of bumpSpan (from hu, hv and nu, nv) times the texture texel at (tu, tv),
// byte by byte; black, without reading the texture, where the light leaves the map. All seven
// steps are single-precision quotients rounded to nearest.
void bumpTextureSpan(int y, const BumpTextureSpanEnd& a, const BumpTextureSpanEnd& b,
                     const uint32_t* highlight, const uint8_t* heights, const uint32_t* texture,
                     RenderTarget target);
void bumpTextureSpanScalar(int y, const BumpTextureSpanEnd& a, const BumpTextureSpanEnd& b,
                           const uint32_t* highlight, const uint8_t* heights,
                           const uint32_t* texture, RenderTarget target);

// The filled-triangle drawers. All share one set of rules:
// - vertices ordered by y with the exchange sequence (equal y keep their order); a
//   triangle is skipped when all three x or all three y are negative;
// - long edge 1-3, upper edge 1-2, lower edge 2-3, positions in 24.8; rows y1 .. y3 - 1;
// - each span takes its ends in either order, refuses rows outside 0..674, equal
//   columns, L >= 1200 or R <= 0; increments come from the unclipped ends; the left clip
//   advances the attributes, the right end is clipped to 1200; L is drawn, R is not;
// - a pixel is drawn when its depth is strictly below the stored one (first drawn wins).
// Nothing outside the two buffers is written and nothing outside a map is read, whatever
// the vertex positions and coordinates.
#pragma once

#include <cstdint>

#include "raster/coverage.h"
#include "raster/raster.h"

// Vertex colours are channels 0..255; coordinates are texels of a 512 x 512 map; z is the
// 16-bit screen depth.

struct FlatVertex {
    ScreenPoint p;
    int16_t z;
};
struct FlatFloatVertex {
    ScreenPoint p;
    float z;
};
struct GouraudVertex {
    ScreenPoint p;
    int16_t z;
    uint16_t r, g, b;
};
struct TexturedVertex {
    ScreenPoint p;
    int16_t z;
    uint16_t u, v;
};
struct GouraudTexturedVertex {
    ScreenPoint p;
    int16_t z;
    uint16_t r, g, b;
    uint16_t u, v;
};
// Bump and double-texture: a texture coordinate (into the height map or the texture) and
// the normal's map coordinate (into the highlight map).
struct BumpVertex {
    ScreenPoint p;
    int16_t z;
    uint16_t tu, tv;
    uint16_t nu, nv;
};
// Bump and texture: the bump vertex plus a second texture coordinate into the texture.
struct BumpTextureVertex {
    ScreenPoint p;
    int16_t z;
    uint16_t hu, hv;  // height map
    uint16_t nu, nv;  // highlight map
    uint16_t tu, tv;  // texture
};

// One colour (top byte forced to 0xFF), 16.16 depth: depths of 5000 or more never show.
void drawFlatTriangle(const FlatVertex v[3], uint32_t colour, RenderTarget target);
// One colour (top byte forced to 0xFF), float depth against a buffer cleared to 6000.1.
void drawFlatTriangleFloatDepth(const FlatFloatVertex v[3], uint32_t colour, RenderTarget target);
// Interpolated colour, 24.8 depth; pixels 0xFF000000 | RGB.
void drawGouraudTriangle(const GouraudVertex v[3], RenderTarget target);
// Affine texels of `map`, copied whole. Faces with a coordinate of 512 or more are skipped.
void drawTexturedTriangle(const TexturedVertex v[3], const uint32_t* map, RenderTarget target);
// Texel times interpolated colour, channel by channel ((T * k) >> 8).
void drawGouraudTexturedTriangle(const GouraudTexturedVertex v[3], const uint32_t* texture,
                                 RenderTarget target);
// Highlight texel at the normal coordinate shifted by the height map's slopes.
void drawBumpTriangle(const BumpVertex v[3], const uint32_t* highlight, const uint8_t* heights,
                      RenderTarget target);
// Texture texel times highlight texel, byte by byte; tu, tv address the texture.
void drawDoubleTextureTriangle(const BumpVertex v[3], const uint32_t* highlight,
                               const uint32_t* texture, RenderTarget target);
// The bump light times a texture texel.
void drawBumpTextureTriangle(const BumpTextureVertex v[3], const uint32_t* highlight,
                             const uint8_t* heights, const uint32_t* texture, RenderTarget target);

// The fourteen ways a frame can draw its faces, and what the rest of the program knows of
// each: adding a technique means an enumerator, a row of kRenderModes and its set-up.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "raster/raster.h"

enum class RenderMode : uint8_t {
    Points = 0,
    FlatShading,
    GouraudShading,
    SphericalEnvironment,
    BumpMapping,
    TextureMapping,
    GouraudTexture,
    DoubleTexture,
    BumpTexture,
    GouraudLine,
    FlatFloatDepth,
    TexturedLineEnvironment,
    TexturedLine,
    SimpleLine,
};
constexpr int kRenderModeCount = 14;

// Every display name is exactly this long, padded with spaces, so that printing one
// covers the whole of the one before.
constexpr int kModeNameLength = 36;

struct RenderModeInfo {
    const char* name;       // kModeNameLength characters, shown in the strip and the grid
    const char* benchWord;  // one word for scripts reading --bench
    uint32_t depthClear;    // the depth buffer's clear word: its encoding's far value
    int gridTile;           // the grid tile showing it, row by row from the top left
};

// One row per technique, in the order of the enumerators.
inline constexpr RenderModeInfo kRenderModes[] = {
    {"Nodes of object                     ", "points", kDepthClear16_16, 0},
    {"Flat Shading                        ", "flat", kDepthClear16_16, 1},
    {"Gouraud Shading                     ", "gouraud", kDepthClear16_16, 2},
    {"Spherical Environment Mapping       ", "env", kDepthClear16_16, 3},
    {"Bump Mapping                        ", "bump", kDepthClear16_16, 4},
    {"Texture Maping                      ", "texture", kDepthClear16_16, 5},
    {"Gouraud Shading and Texture Mapping ", "texgouraud", kDepthClear16_16, 6},
    {"Double Texture Mapping              ", "doubletex", kDepthClear16_16, 7},
    {"Bump and Texture Mapping Pararell   ", "bumptex", kDepthClear16_16, 8},
    {"Gouraud Shaded Line                 ", "lines", kDepthClear16_16, 9},
    {"Flat Shading with Float zBuffer     ", "flatfloat", kDepthClearFloat, 10},
    {"Textured Line - Env. Mapping        ", "envlines", kDepthClear16_16, 11},
    {"Textured Line                       ", "texlines", kDepthClear16_16, 12},
    {"Simple line without z coord. interp.", "plainlines", kDepthClear16_16, 13},
};
static_assert(std::size(kRenderModes) == kRenderModeCount);

constexpr bool everyNameHasItsLength() {
    for (const RenderModeInfo& m : kRenderModes) {
        if (std::string_view(m.name).size() != kModeNameLength) return false;
    }
    return true;
}
static_assert(everyNameHasItsLength());

constexpr const RenderModeInfo& renderModeInfo(RenderMode mode) {
    return kRenderModes[int(mode)];
}

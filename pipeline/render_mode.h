// The fourteen ways a frame can draw its faces.
#pragma once

#include <cstdint>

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

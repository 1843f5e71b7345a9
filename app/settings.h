// The settings record every command changes and every frame reads.
#pragma once

#include <cstdint>

#include "pipeline/frame.h"

enum class ObjectSource : uint8_t { FileModel = 0, BuiltInShape, Tetrahedron, Lathe };
constexpr int kObjectSourceCount = 4;

struct ViewSettings {
    RenderMode mode = RenderMode::TexturedLineEnvironment;
    uint8_t trail = 0;  // 0 off, anything else on
    ObjectSource objectSource = ObjectSource::FileModel;
    uint8_t sphericalUV = 0;
    uint8_t heightFromTexture = 0;
    uint8_t wireframeTexture = 0;
    float scale = 0.0f;  // 337.0 once start-up has run
    int16_t centreX = 600;
    int16_t centreY = 337;
    int16_t depthOffset = 1000;
    uint32_t frameCounter = 0;  // 0..255
};

// The process-wide record.
ViewSettings& viewSettings();
// Back to the start values (scale 0 until start-up sets it).
void resetViewSettings();

// What the pipeline needs of the settings for one frame. The file model and the
// tetrahedron tumble about both axes; the built-in shape and the lathe keep a fixed tilt.
FrameParams frameParamsFrom(const ViewSettings& settings);

// Each name is exactly 36 characters, padded with spaces, stored without terminators.
constexpr int kModeNameLength = 36;
extern const char modeNames[kRenderModeCount * kModeNameLength + 1];
// The 36 characters of a mode's name.
const char* modeName(RenderMode mode);

/*
 * Keeps the one settings record, turns it into the parameters of a frame and holds the table of
 * mode names. viewSettings hands out a reference, so a change made through it shows in the next
 * frameParamsFrom on the record.
 */
#include "app/settings.h"

namespace {

ViewSettings settings;

}  // namespace

// 14 names of 36 characters each, one after the other.
const char modeNames[kRenderModeCount * kModeNameLength + 1] =
    "Nodes of object                     "
    "Flat Shading                        "
    "Gouraud Shading                     "
    "Spherical Environment Mapping       "
    "Bump Mapping                        "
    "Texture Maping                      "
    "Gouraud Shading and Texture Mapping "
    "Double Texture Mapping              "
    "Bump and Texture Mapping Pararell   "
    "Gouraud Shaded Line                 "
    "Flat Shading with Float zBuffer     "
    "Textured Line - Env. Mapping        "
    "Textured Line                       "
    "Simple line without z coord. interp.";

ViewSettings& viewSettings() {
    return settings;
}
void resetViewSettings() {
    // Assigns in place, so references already handed out stay valid and see the start values.
    settings = ViewSettings{};
}

FrameParams frameParamsFrom(const ViewSettings& s) {
    FrameParams p;
    p.mode = s.mode;
    p.trail = s.trail != 0;
    p.scale = s.scale;
    p.centreX = s.centreX;
    p.centreY = s.centreY;
    p.depthOffset = s.depthOffset;
    p.frameCounter = s.frameCounter;
    const bool tumbles =
        s.objectSource == ObjectSource::FileModel || s.objectSource == ObjectSource::Tetrahedron;
    p.tilt = tumbles ? Tilt::Tumbling : Tilt::Fixed;
    return p;
}

const char* modeName(RenderMode mode) {
    // The mode must be below kRenderModeCount. Mode 2 starts at character 72, and callers must
    // stop after 36, as no terminator follows.
    return modeNames + int(mode) * kModeNameLength;
}

#include "app/settings.h"

namespace {

ViewSettings settings;

}  // namespace

const ViewSettings& viewSettings() {
    return settings;
}

void resetViewSettings() {
    settings = ViewSettings{};
}

void setRenderMode(RenderMode mode) {
    settings.frame.mode = mode;
}

void setTrail(bool on) {
    settings.frame.trail = on;
}

void setScale(float scale) {
    settings.frame.scale = scale;
}

void advanceFrameCounter() {
    settings.frame.frameCounter = (settings.frame.frameCounter + 1) % 256;
}

void setObjectSource(ObjectSource source) {
    settings.objectSource = source;
    settings.frame.tilt = tiltOf(source);
}

void setSphericalUV(bool spherical) {
    settings.sphericalUV = spherical;
}

void setHeightFromTexture(bool fromTexture) {
    settings.heightFromTexture = fromTexture;
}

void setWireframeTexture(bool wireframe) {
    settings.wireframeTexture = wireframe;
}

/*
 * Holds the one settings record that commands change through the setters and frames read through
 * viewSettings. Most setters store a plain value; the pan and the object source also update the
 * frame fields derived from them.
 */
#include "app/settings.h"

#include <algorithm>
#include <cmath>

namespace {

ViewSettings settings;

}  // namespace

// The reference stays good across setters and resets, which change the record in place, so a
// holder sees later changes.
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
    if (settings.frame.view.spin == Spin::Still) return;
    // After 255 comes 0.
    settings.frame.frameCounter = (settings.frame.frameCounter + 1) % 256;
}

void setSpin(Spin spin) {
    settings.frame.view.spin = spin;
}

void setUpAxis(UpAxis up) {
    settings.frame.view.up = up;
}

void setUserTurn(const TurnMatrix& turn) {
    settings.frame.view.user = turn;
}

void setPan(double x, double y) {
    // The centre is worked out from the default one, not the current one, so rounding never builds
    // up: a pan of 10.6 gives centreX 611 while panX keeps 10.6. A pan that is not finite becomes
    // 0.
    const FrameParams start;
    auto kept = [](double v) { return std::isfinite(v) ? std::clamp(v, -kMaxPan, kMaxPan) : 0.0; };
    settings.panX = kept(x);
    settings.panY = kept(y);
    settings.frame.centreX = int16_t(std::lround(start.centreX + settings.panX));
    settings.frame.centreY = int16_t(std::lround(start.centreY + settings.panY));
}

void setFitAtStart(bool fit) {
    settings.fitAtStart = fit;
}

void setObjectSource(ObjectSource source) {
    settings.objectSource = source;
    // Set together with the source, so the two cannot disagree.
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

// The settings record every command changes and every frame reads. Only the functions
// below change it, so a search for them shows who changes what.
#pragma once

#include <cstdint>

#include "pipeline/frame.h"

enum class ObjectSource : uint8_t { FileModel = 0, BuiltInShape, Tetrahedron, Lathe };
constexpr int kObjectSourceCount = 4;

// The file model and the tetrahedron tumble about both axes; the built-in shape and the
// lathe keep a fixed tilt.
constexpr Tilt tiltOf(ObjectSource source) {
    return source == ObjectSource::FileModel || source == ObjectSource::Tetrahedron ? Tilt::Tumbling
                                                                                    : Tilt::Fixed;
}

struct ViewSettings {
    // What a frame reads: mode 11, trail off, scale 0 until start-up sets it, centre
    // (600, 337), depth offset 1000, counter 0, and the tilt of the object source.
    FrameParams frame{.mode = RenderMode::TexturedLineEnvironment, .scale = 0.0f};
    ObjectSource objectSource = ObjectSource::FileModel;
    uint8_t sphericalUV = 0;        // 0 planar, 1 spherical texture coordinates
    uint8_t heightFromTexture = 0;  // 0 noise, 1 the texture's brightness
    uint8_t wireframeTexture = 0;   // 0 striped, 1 wireframe texture
    // The pan: how far the projection's centre stands from the frame's, in frame pixels;
    // frame.centreX and centreY are its rounding.
    double panX = 0.0, panY = 0.0;
    bool fitAtStart = false;  // the start view (and R) fits the model instead of kStartScale
};

// The process-wide record.
const ViewSettings& viewSettings();
// Back to the start values (scale 0 until start-up sets it).
void resetViewSettings();

void setRenderMode(RenderMode mode);
void setTrail(bool on);
// The projection scale; start-up sets kStartScale, the zoom keys multiply it.
void setScale(float scale);
// The frame loop's step after each frame: the counter goes on modulo 256, except while
// the spin is still, which holds the model where it is.
void advanceFrameCounter();
void setSpin(Spin spin);
void setUpAxis(UpAxis up);
// The user's turn, in the screen's axes, on top of the spin.
void setUserTurn(const TurnMatrix& turn);
// The pan in frame pixels, each kept within kMaxPan; the projection's centre becomes
// (600, 337) plus its rounding.
void setPan(double x, double y);
constexpr double kMaxPan = 16000.0;  // the centre stays a 16-bit value, far off screen
void setFitAtStart(bool fit);
// The object source, and with it the tilt of the frames.
void setObjectSource(ObjectSource source);
void setSphericalUV(bool spherical);
void setHeightFromTexture(bool fromTexture);
void setWireframeTexture(bool wireframe);

// How the model is looked at, beyond the technique: the user's turn (a left drag), the pan
// (a right or middle drag), the zoom (the zoom keys and the wheel), the spin, the up axis,
// and the two ways back: R to the start view, V to the view that fits the model. Every
// change goes through app/settings.h; the frame reads it from the settings.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Zoom factors, each product rounded to float.
constexpr float kZoomIn = 1.2f;   // 0x3F99999A
constexpr float kZoomOut = 0.8f;  // 0x3F4CCCCD

// The user's turn per pixel of drag, in radians: a drag across the frame's height is half
// a turn.
constexpr double kTurnPerPixel = 3.14159265358979323846 / 675.0;
// The fitted model's bounding sphere, in frame pixels: the frame's height less a small
// margin, so that no turn brings it to an edge.
constexpr double kFitRadius = 0.95 * 337.5;

// Multiplies the zoom by `factor` about the projection's centre. A step whose product is
// no longer a finite normal float is refused (false): below the normals the scale loses
// precision until zooming in cannot lift it again, and infinity cannot be scaled back.
bool zoomBy(float factor);
// The wheel at window point (x, y): each notch away from the user zooms in by kZoomIn,
// each towards by kZoomOut, about the point of the frame under the pointer, so that it
// stays where it is; the first refused step ends it.
void wheelZoom(int32_t x, int32_t y, int32_t notches);

// A left press at (x, y) that starts turning the model, a right or middle one that starts
// panning it; the movements that follow turn or pan by how far the pointer moved, and the
// button's release ends it. A press in the strip above the frame starts nothing.
void startViewDrag(platform::MouseButton button, int32_t x, int32_t y);
void moveViewDrag(int32_t x, int32_t y);
void endViewDrag(platform::MouseButton button);

// S: tumble, turntable, still, and round again.
void cycleSpin();
// U: +Y, +Z, -Y, -Z, +X, -X, and round again.
void cycleUpAxis();
// R: the turn, the pan and the zoom back to the start (kStartScale, or the fitted zoom when
// the view starts fitted); the spin, the up axis and the technique stay.
void resetView();
// V: the zoom at which the model fills the frame's height whatever its turn, and no pan.
// Nothing changes for a mesh with no extent.
void fitView();
// The zoom fitView sets: kFitRadius over the largest distance of a vertex from the centre
// the model turns about; 0 when there is no vertex off the centre.
float fitScale();

// No drag going on.
void resetViewDrags();

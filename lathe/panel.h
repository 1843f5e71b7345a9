// The side panel: a 400 x 400 image with the profile's control points and the lathe's
// axis points as markers whose ids sit in each pixel's top byte.
#pragma once

#include <array>
#include <cstdint>

#include "scene/types.h"

constexpr int kPanelSize = 400;
constexpr int kPanelPixels = kPanelSize * kPanelSize;
constexpr uint8_t kNoMarker = 255;
constexpr uint8_t kAxisMarkerA = 253;
constexpr uint8_t kAxisMarkerB = 254;

// A panel point: x (signed 16-bit) in the low half, y in the high half, the opposite of a
// ScreenPoint; a type of its own, so that one cannot be passed for the other.
enum class PanelPoint : uint32_t {};
constexpr PanelPoint packPanelPoint(int16_t x, int16_t y) {
    return PanelPoint(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16);
}
constexpr int16_t panelX(PanelPoint p) {
    return int16_t(uint32_t(p) & 0xFFFF);
}
constexpr int16_t panelY(PanelPoint p) {
    return int16_t(uint32_t(p) >> 16);
}

// The four control points (ids 0..3) and the two axis points (ids 253, 254).
const PanelPoint* controlPoints();
const PanelPoint* axisPoints();
// Moves the point with marker id `id` (0..3, 253 or 254; others are ignored). Each
// coordinate is clamped to 0..399, so the lines between the points stay inside the panel.
void setPanelPoint(uint8_t id, PanelPoint point);
// The points back to their start values and the image to all zero, as at process start
// (for tests and repeated runs in one process).
void resetPanel();
// The former name of resetPanel, until its last caller moves over.
void resetPanelPoints();

// The control points as the profile is sampled from them: (x, y / 3, 0).
std::array<Float3, 4> bezierPoints();

// The panel image, row pitch 400; all zero until first drawn.
const uint32_t* sidePanel();

// Clamps the point to 5..395 and fills the 5 x 5 block of rows y-2..y+2, columns
// x-5..x-1 with the marker's colour and id.
void drawMarker(PanelPoint point, uint8_t id);
// Background, markers, lines (axis, two handles), then the profile sampled from the
// current control points as white dots.
void drawSidePanel();

// I: the facts of what is shown, drawn over the window image after each frame's copy (never
// into the frame buffer): the file and its format, vertices and faces stored and in the
// file, the technique, the measured frame time and frames per second, the spin, the up
// axis and the zoom.
#pragma once

#include <cstdint>

#include "app/settings.h"

// Where the first line starts: below the strip, left in the frame, where every view's copy
// repaints it on the next frame.
constexpr int kOverlayX = 10;
constexpr int kOverlayY = 40;

bool overlayShown();
void toggleOverlay();

// The frame step's measure of a frame: how long it took to draw, and when it ended
// (milliseconds of a clock that does not go back). The overlay shows their means over
// about half a second.
void noteFrameTimes(double drawMs, double endMs);

// The overlay's lines into the window image, while it is shown.
void drawOverlay(const ViewSettings& settings);

// The overlay's text, line by line, for drawOverlay and the tests: the number of lines
// written into `lines` (at most kOverlayLines).
constexpr int kOverlayLines = 6;
constexpr int kOverlayLineLength = 72;
int overlayText(const ViewSettings& settings, char lines[kOverlayLines][kOverlayLineLength]);

// Hidden, nothing measured.
void resetOverlay();

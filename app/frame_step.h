// One frame of the demo and the headless modes, and what the window shows of it: the
// single view, the lathe view beside the side panel, or the grid, and the mode name in
// the strip.
#pragma once

#include <cstdint>

#include "app/settings.h"

// The current technique's tile in the grid is framed in this colour, 3 pixels wide.
constexpr uint32_t kGridOutlineColour = 0x00FFD000;

// One frame: render (every technique while the grid is shown), advance the counter modulo
// 256, present into the window image and onto the screen.
void frameStep();

// The grid while it is shown, else presentLathe while the lathe is the source,
// presentFrame otherwise; then the overlay while it is shown, and onto the screen.
void presentCurrent(const ViewSettings& settings);
// The frame stretched over kFrameView (its lowest 30 rows fall outside the window), then
// the mode name.
void presentFrame(RenderMode mode);
// The tiles into the window from the strip down, each labelled with its technique's name,
// the facts and keys tiles, the outline around the current technique and the mode name.
// While the lathe is the source the side panel stays in kPanelRect and the grid, with
// 200-column tiles, takes the 800 columns left of it; the area above the panel is cleared.
void presentGrid(const ViewSettings& settings);
// The side panel redrawn and copied unscaled into kPanelRect.
void presentSidePanel();
// The 36-character name of `mode` at (10, 10) in the strip.
void printModeName(RenderMode mode);
// The strip painted black by stretching one black pixel over it.
void blankStrip();

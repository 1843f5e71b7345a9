// Presentation: the frame (and, with the lathe, the side panel) copied into the window
// image with the mode name over the strip.
#pragma once

// Where the side panel stands in the window while the lathe is the source.
constexpr int kPanelLeft = 800;
constexpr int kPanelTop = 305;

// The frame's 675 rows stretched over 705 destination rows from row 30 (the lowest 30
// fall outside the window), then the 36-character mode name at (10, 10).
void presentFrame();
// The lathe view: the frame squeezed into 800 columns, the panel redrawn and copied
// unscaled at (800, 305), then the mode name. x 800..1199, y 30..304 keeps what it had.
void presentLathe();
// The grid while it is shown, else presentLathe while the lathe is the source, presentFrame
// otherwise; then onto the screen.
void presentCurrent();
// The side panel redrawn and copied unscaled to (800, 305).
void presentSidePanel();
// The 36-character name of the current mode at (10, 10) in the strip.
void printModeName();
// The top strip (x 0..1199, y 0..29) painted black by stretching one black pixel.
void blankStrip();

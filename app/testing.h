// The steps inside app/'s modules that tests and benchmarks call on their own; the program
// reaches each of them only through its module's functions.
#pragma once

#include <cstddef>
#include <ctime>

#include "app/cli.h"
#include "app/settings.h"

// The lathe view: the frame squeezed into kLatheFrameView, the panel redrawn and copied
// unscaled into kPanelRect, then the mode name. x 800..1199, y 30..304 keeps what it had.
// What presentCurrent shows while the lathe is the source and the grid is not shown.
void presentLathe(RenderMode mode);

// The frame buffer, drawn with the trail off, scaled into tile `tile` of the tile store:
// what renderGrid does after each technique's frame.
void scaleFrameIntoTile(int tile, ObjectSource source);

// quintarra-YYYYMMDD-HHMMSS.png for `when` in local time; copy > 1 adds "-COPY" before the
// extension, for a second picture within the same second. What saveScreenshot names files.
void screenshotName(std::time_t when, int copy, char* name, std::size_t capacity);

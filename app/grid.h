// The grid view: the current frame in all fourteen techniques side by side. Each tile is the
// technique's own frame, scaled down with an area filter; two more tiles show the model's
// facts and the keys, and the current technique's tile is outlined.
#pragma once

#include "app/settings.h"
#include "platform/platform.h"

constexpr int kGridColumns = 4;
constexpr int kGridRows = 4;
constexpr int kGridTileWidth = 300;       // the window's 1200 columns in four
constexpr int kGridLatheTileWidth = 200;  // the 800 columns left of the side panel in four
constexpr int kGridTileHeight = 168;      // the frame area's 675 rows in four, 3 rows to spare
constexpr int kGridTop = 30;              // below the strip, where the frame is shown
constexpr int kFactsTile = kRenderModeCount;
constexpr int kKeysTile = kRenderModeCount + 1;
// The current technique's tile is framed in this colour, 3 pixels wide.
constexpr uint32_t kGridOutlineColour = 0x00FFD000;

// Whether the grid is shown instead of the single view; off at start.
bool gridShown();
// F8: the grid on or off. Touches neither the frame nor the window.
void toggleGrid();
void showGrid(bool shown);
// Back to the single view and no model file name.
void resetGrid();

// The model file's name for the facts tile: the part of `path` after its last '/'.
void setGridFileName(const char* path);

// Draws the frame of settings.frameCounter in every technique, without the trail, each
// scaled into its tile of the tile store. The current technique is drawn last, so the
// frame and depth buffers are left holding its frame. Allocates nothing.
void renderGrid(const ViewSettings& settings);
// The frame buffer, drawn with the trail off, scaled into tile `tile` of the tile store:
// what renderGrid does after each technique's frame.
void scaleFrameIntoTile(int tile);
// The tiles into the window from row 30, each labelled with its technique's name, the facts
// and keys tiles, the outline around the current technique and the mode name in the strip.
// While the lathe is the source the side panel stays at (800, 305) and the grid, with
// 200-column tiles, takes the 800 columns left of it; the area above the panel is cleared.
void presentGrid();

// Where tile i (the technique of that number, kFactsTile or kKeysTile) stands in the
// window, for the current object source.
platform::Rect gridTileRect(int tile);
// The tile store, row pitch 1200: the tiles at their places in the window, moved up by
// kGridTop rows.
const uint32_t* gridImage();

// The grid view: the current frame in all fourteen techniques side by side. Each tile is the
// technique's own frame, scaled down with an area filter into the tile store; presentGrid
// (app/frame_step.h) shows the store with the model's facts, the keys and the outline.
#pragma once

#include <cstdint>

#include "app/settings.h"
#include "platform/platform.h"

// Whether the grid is shown instead of the single view; off at start.
bool gridShown();
// F8: the grid on or off. Touches neither the frame nor the window. Shown with several
// frame threads, the grid takes a workspace (pipeline/frame.h) per thread, up to one per
// technique, and gives them back when hidden; without them it draws its frames one after
// another.
void toggleGrid();
void showGrid(bool shown);
// Back to the single view, no model file name and an empty tile store.
void resetGrid();

// The model file's name for the facts tile: the part of `path` after its last '/'.
void setGridFileName(const char* path);
// What the facts tile calls the object `source` shows: for the file source the name
// setGridFileName kept, or "no model file" before it.
const char* gridObjectName(ObjectSource source);

// Draws the frame of settings.frame in every technique, without the trail, each scaled
// into its tile of the tile store; with several threads side by side, each technique by
// one thread. The frame and depth buffers are left holding the current technique's frame.
// Allocates nothing.
void renderGrid(const ViewSettings& settings);

// Where tile `tile` (a technique's gridTile, kFactsTile or kKeysTile) stands in the window
// while `source` is shown: beside the lathe's side panel the tiles are narrower.
platform::Rect gridTileRect(int tile, ObjectSource source);
// The tile store, row pitch 1200: the tiles at their places in the window, moved up by
// kGridTop rows.
const uint32_t* gridImage();

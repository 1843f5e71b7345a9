// Where everything stands in the 1200 x 705 window: the strip with the mode name, the
// frame below it, the side panel beside the squeezed frame, and the grid's tiles.
#pragma once

#include "lathe/panel.h"
#include "pipeline/render_mode.h"
#include "platform/platform.h"
#include "raster/raster.h"

// The strip across the top, where the mode name is printed; the frame is shown below it.
constexpr int kStripHeight = 30;
constexpr platform::Rect kStripRect{0, 0, platform::kWindowWidth, kStripHeight};
// Where the 36-character mode name starts in the strip.
constexpr int kModeNameX = 10;
constexpr int kModeNameY = 10;

// The frame's 675 rows stretched over as many destination rows as the window is high, so
// that its lowest 30 fall outside the window.
constexpr platform::Rect kFrameView{0, kStripHeight, kFrameWidth, platform::kWindowHeight};

// While the lathe is the source the frame is squeezed into the columns left of the side
// panel, which stands unscaled below the right part of the strip.
constexpr int kPanelLeft = 800;
constexpr int kPanelTop = 305;
constexpr platform::Rect kPanelRect{kPanelLeft, kPanelTop, kPanelSize, kPanelSize};
constexpr platform::Rect kLatheFrameView{0, kStripHeight, kPanelLeft, platform::kWindowHeight};
static_assert(kPanelLeft + kPanelSize == platform::kWindowWidth);
static_assert(kPanelTop + kPanelSize == platform::kWindowHeight);

// The grid: 4 x 4 tiles below the strip, the fourteen techniques, the model's facts and
// the keys. Beside the side panel the tiles are narrower.
constexpr int kGridColumns = 4;
constexpr int kGridRows = 4;
constexpr int kGridTiles = kGridColumns * kGridRows;
constexpr int kGridTileWidth = 300;       // the window's 1200 columns in four
constexpr int kGridLatheTileWidth = 200;  // the 800 columns left of the side panel in four
constexpr int kGridTileHeight = 168;      // the frame area's 675 rows in four, 3 rows to spare
constexpr int kGridTop = kStripHeight;
constexpr int kGridHeight = kGridRows * kGridTileHeight;
constexpr int kFactsTile = kRenderModeCount;
constexpr int kKeysTile = kRenderModeCount + 1;
static_assert(kKeysTile < kGridTiles);
static_assert(kGridColumns * kGridTileWidth == platform::kWindowWidth);
static_assert(kGridColumns * kGridLatheTileWidth == kPanelLeft);
static_assert(kGridTop + kGridHeight <= platform::kWindowHeight);

// Each technique's tile, from its row of kRenderModes, is one of the grid's and no other
// technique's, and leaves the facts and keys tiles free.
constexpr bool everyTechniqueHasATileOfItsOwn() {
    bool taken[kGridTiles] = {};
    taken[kFactsTile] = taken[kKeysTile] = true;
    for (const RenderModeInfo& m : kRenderModes) {
        if (m.gridTile < 0 || m.gridTile >= kGridTiles || taken[m.gridTile]) return false;
        taken[m.gridTile] = true;
    }
    return true;
}
static_assert(everyTechniqueHasATileOfItsOwn());

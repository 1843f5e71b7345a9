#include "app/grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numeric>

#include "app/layout.h"
#include "app/testing.h"
#include "export/area_scale.h"
#include "export/drawn_box.h"
#include "pipeline/frame.h"
#include "raster/raster.h"

namespace {

static_assert(kFrameWidth % kGridTileWidth == 0 && kFrameWidth % kGridLatheTileWidth == 0);

constexpr int kFileNameCapacity = 256;

struct GridState {
    bool shown = false;
    char fileName[kFileNameCapacity] = "";
    // The fourteen scaled frames at their places in the window, kGridTop rows up.
    uint32_t tiles[kFrameWidth * kGridHeight] = {};
};

GridState grid;

}  // namespace

const char* gridObjectName(ObjectSource source) {
    switch (source) {
        case ObjectSource::FileModel:
            return grid.fileName[0] != '\0' ? grid.fileName : "no model file";
        case ObjectSource::BuiltInShape:
            return "built-in shape";
        case ObjectSource::Tetrahedron:
            return "tetrahedron";
        case ObjectSource::Lathe:
            return "lathe";
    }
    return "";
}

// Outside the drawn area the frame is all 0, and so is its mean, so only the part of the
// tile over that area is scaled. The part is cut where edges of tile pixels meet edges of
// frame pixels (at every tile column, at every 56th tile row), so that each of its pixels
// is the same mean over the same frame pixels as in a scaling of the whole frame.
void scaleFrameIntoTile(int tileIndex, ObjectSource source) {
    const platform::Rect r = gridTileRect(tileIndex, source);
    uint32_t* tile = grid.tiles + (r.y - kGridTop) * kFrameWidth + r.x;
    for (int y = 0; y < r.h; ++y) std::fill_n(tile + y * kFrameWidth, r.w, 0u);
    const PixelBox drawn = drawnBox(frameBuffer(), kFrameWidth, kFrameHeight, kFrameWidth, 0);
    if (drawn.width == 0) return;
    const int columnsPerPixel = kFrameWidth / r.w;  // a whole number for both tile widths
    const int g = std::gcd(kFrameHeight, r.h);
    const int bandRows = kFrameHeight / g, bandTileRows = r.h / g;
    const int c0 = drawn.x / columnsPerPixel;
    const int c1 = (drawn.x + drawn.width - 1) / columnsPerPixel + 1;
    const int b0 = drawn.y / bandRows, b1 = (drawn.y + drawn.height - 1) / bandRows + 1;
    areaScale(frameBuffer() + b0 * bandRows * kFrameWidth + c0 * columnsPerPixel,
              (c1 - c0) * columnsPerPixel, (b1 - b0) * bandRows, kFrameWidth,
              tile + b0 * bandTileRows * kFrameWidth + c0, c1 - c0, (b1 - b0) * bandTileRows,
              kFrameWidth);
}

bool gridShown() {
    return grid.shown;
}

void toggleGrid() {
    grid.shown = !grid.shown;
}

void showGrid(bool shown) {
    grid.shown = shown;
}

void resetGrid() {
    // Field by field: a whole GridState would be a 3 MB temporary.
    grid.shown = false;
    grid.fileName[0] = '\0';
    std::fill(std::begin(grid.tiles), std::end(grid.tiles), 0u);
}

void setGridFileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    std::snprintf(grid.fileName, sizeof grid.fileName, "%s", slash ? slash + 1 : path);
}

platform::Rect gridTileRect(int tile, ObjectSource source) {
    const int w = source == ObjectSource::Lathe ? kGridLatheTileWidth : kGridTileWidth;
    return {tile % kGridColumns * w, kGridTop + tile / kGridColumns * kGridTileHeight, w,
            kGridTileHeight};
}

const uint32_t* gridImage() {
    return grid.tiles;
}

void renderGrid(const ViewSettings& settings) {
    FrameParams tile = settings.frame;
    tile.trail = false;  // the fading trail belongs to the single view
    for (int i = 1; i <= kRenderModeCount; ++i) {
        tile.mode = RenderMode((int(settings.frame.mode) + i) % kRenderModeCount);
        renderFrame(tile);
        scaleFrameIntoTile(renderModeInfo(tile.mode).gridTile, settings.objectSource);
    }
}

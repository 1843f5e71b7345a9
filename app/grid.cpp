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
// The most parts the frame's threads split a tile's work into: one per thread.
constexpr int kMaxGridParts = 257;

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
//
// Both the search for the drawn area and the scaling run on the frame's threads in parts
// of whole bands of rows: the drawn area is the box around the parts' boxes, and each
// part's pixels are the means the whole scaling gives them.
void scaleFrameIntoTile(int tileIndex, ObjectSource source) {
    const platform::Rect r = gridTileRect(tileIndex, source);
    uint32_t* tile = grid.tiles + (r.y - kGridTop) * kFrameWidth + r.x;
    for (int y = 0; y < r.h; ++y) std::fill_n(tile + y * kFrameWidth, r.w, 0u);
    WorkerPool& pool = frameThreadPool();
    const int parts = pool.threads();
    PixelBox boxes[kMaxGridParts];
    auto findPart = [&](int part) {
        const int first = kFrameHeight * part / parts, end = kFrameHeight * (part + 1) / parts;
        boxes[part] =
            drawnBox(frameBuffer() + first * kFrameWidth, kFrameWidth, end - first, kFrameWidth, 0);
        boxes[part].y += first;
    };
    pool.run(parts, findPart, true);
    PixelBox drawn;
    int right = 0, bottom = 0;
    for (int part = 0; part < parts; ++part) {
        const PixelBox& b = boxes[part];
        if (b.width == 0) continue;
        if (drawn.width == 0) drawn = {b.x, b.y, 1, 1};
        drawn.x = std::min(drawn.x, b.x);
        drawn.y = std::min(drawn.y, b.y);
        right = std::max(right, b.x + b.width);
        bottom = std::max(bottom, b.y + b.height);
    }
    if (drawn.width == 0) return;
    drawn.width = right - drawn.x;
    drawn.height = bottom - drawn.y;
    const int columnsPerPixel = kFrameWidth / r.w;  // a whole number for both tile widths
    const int g = std::gcd(kFrameHeight, r.h);
    const int bandRows = kFrameHeight / g, bandTileRows = r.h / g;
    const int c0 = drawn.x / columnsPerPixel;
    const int c1 = (drawn.x + drawn.width - 1) / columnsPerPixel + 1;
    const int b0 = drawn.y / bandRows, b1 = (drawn.y + drawn.height - 1) / bandRows + 1;
    auto scalePart = [&](int part) {
        const int first = b0 + (b1 - b0) * part / parts;
        const int end = b0 + (b1 - b0) * (part + 1) / parts;
        if (end <= first) return;
        areaScale(frameBuffer() + first * bandRows * kFrameWidth + c0 * columnsPerPixel,
                  (c1 - c0) * columnsPerPixel, (end - first) * bandRows, kFrameWidth,
                  tile + first * bandTileRows * kFrameWidth + c0, c1 - c0,
                  (end - first) * bandTileRows, kFrameWidth);
    };
    pool.run(parts, scalePart, true);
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

#include "app/grid.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numeric>

#include "app/layout.h"
#include "app/stopwatch.h"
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
    // While the grid is shown with several threads: one workspace for each technique
    // drawn at the same time as others, up to one per thread.
    FrameWorkspacePtr workspaces[kRenderModeCount];
    int workspaceCount = 0;
    // How long each technique's tile took to draw and scale in the last grid frame drawn
    // side by side, in ms: the slowest are handed out first.
    double tileMs[kRenderModeCount] = {};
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

namespace {

// Outside the drawn area the frame is all 0, and so is its mean, so only the part of the
// tile over that area is scaled. The part is cut where edges of tile pixels meet edges of
// frame pixels (at every tile column, at every 56th tile row), so that each of its pixels
// is the same mean over the same frame pixels as in a scaling of the whole frame.
struct TileScaling {
    uint32_t* tile;
    int columnsPerPixel, bandRows, bandTileRows;
    int c0, c1, b0, b1;  // the tile's columns and whole bands of rows over the drawn area
};

uint32_t* clearedTile(int tileIndex, ObjectSource source) {
    const platform::Rect r = gridTileRect(tileIndex, source);
    uint32_t* tile = grid.tiles + (r.y - kGridTop) * kFrameWidth + r.x;
    for (int y = 0; y < r.h; ++y) std::fill_n(tile + y * kFrameWidth, r.w, 0u);
    return tile;
}

TileScaling tileScaling(uint32_t* tile, int tileIndex, ObjectSource source, PixelBox drawn) {
    const platform::Rect r = gridTileRect(tileIndex, source);
    const int columnsPerPixel = kFrameWidth / r.w;  // a whole number for both tile widths
    const int g = std::gcd(kFrameHeight, r.h);
    const int bandRows = kFrameHeight / g;
    return {tile,
            columnsPerPixel,
            bandRows,
            r.h / g,
            drawn.x / columnsPerPixel,
            (drawn.x + drawn.width - 1) / columnsPerPixel + 1,
            drawn.y / bandRows,
            (drawn.y + drawn.height - 1) / bandRows + 1};
}

// Bands first .. end - 1 of the drawn area scaled into their part of the tile.
void scaleBands(const uint32_t* frame, const TileScaling& s, int first, int end) {
    if (end <= first) return;
    areaScale(frame + first * s.bandRows * kFrameWidth + s.c0 * s.columnsPerPixel,
              (s.c1 - s.c0) * s.columnsPerPixel, (end - first) * s.bandRows, kFrameWidth,
              s.tile + first * s.bandTileRows * kFrameWidth + s.c0, s.c1 - s.c0,
              (end - first) * s.bandTileRows, kFrameWidth);
}

// scaleFrameIntoTile for `frame`, which is 0 outside `rows`, on the calling thread alone.
void scaleIntoTileAlone(const uint32_t* frame, RowBand rows, int tileIndex, ObjectSource source) {
    uint32_t* tile = clearedTile(tileIndex, source);
    PixelBox drawn = drawnBox(frame + rows.first * kFrameWidth, kFrameWidth, rows.end - rows.first,
                              kFrameWidth, 0);
    if (drawn.width == 0) return;
    drawn.y += rows.first;
    const TileScaling s = tileScaling(tile, tileIndex, source, drawn);
    scaleBands(frame, s, s.b0, s.b1);
}

}  // namespace

// Both the search for the drawn area and the scaling run on the frame's threads in parts
// of whole bands of rows: the drawn area is the box around the parts' boxes, and each
// part's pixels are the means the whole scaling gives them.
void scaleFrameIntoTile(int tileIndex, ObjectSource source) {
    uint32_t* tile = clearedTile(tileIndex, source);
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
    const TileScaling s = tileScaling(tile, tileIndex, source, drawn);
    auto scalePart = [&](int part) {
        scaleBands(frameBuffer(), s, s.b0 + (s.b1 - s.b0) * part / parts,
                   s.b0 + (s.b1 - s.b0) * (part + 1) / parts);
    };
    pool.run(parts, scalePart, true);
}

bool gridShown() {
    return grid.shown;
}

namespace {

// The workspaces are made when the grid is shown, not by its frames, and given back when
// it is hidden: with one thread there are none.
void sizeWorkspaces() {
    int wanted = grid.shown ? std::min(frameThreads(), kRenderModeCount) : 0;
    if (wanted < 2) wanted = 0;
    while (grid.workspaceCount > wanted) grid.workspaces[--grid.workspaceCount].reset();
    while (grid.workspaceCount < wanted) {
        FrameWorkspacePtr w = makeFrameWorkspace();
        if (!w) break;  // fewer frames side by side, or the grid as one frame after another
        grid.workspaces[grid.workspaceCount++] = std::move(w);
    }
}

}  // namespace

void toggleGrid() {
    showGrid(!grid.shown);
}

void showGrid(bool shown) {
    grid.shown = shown;
    sizeWorkspaces();
}

void resetGrid() {
    // Field by field: a whole GridState would be a 3 MB temporary.
    grid.shown = false;
    grid.fileName[0] = '\0';
    std::fill(std::begin(grid.tiles), std::end(grid.tiles), 0u);
    std::fill(std::begin(grid.tileMs), std::end(grid.tileMs), 0.0);
    sizeWorkspaces();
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

namespace {

// A technique's frame scaled into its tile band by band, as the workspace draws it: each
// tile row once every frame row it is the mean of is drawn. Tile rows over no row the
// vertices reach stay as cleared, 0, as do tile columns over no drawn pixel.
struct TileSink {
    uint32_t* tile;
    platform::Rect rect;
    int next = 0, end = 0;  // the tile rows still to scale

    static RowBand rowsToDraw(void* context, RowBand reached) {
        TileSink& t = *static_cast<TileSink*>(context);
        if (reached.end <= reached.first) return {0, 0};
        const ScaledRows tileRows =
            areaScaleRowsReading(kFrameHeight, t.rect.h, reached.first, reached.end);
        t.next = tileRows.first;
        t.end = tileRows.end;
        const ScaledRows read = areaScaleSourceRows(kFrameHeight, t.rect.h, t.next, t.end);
        return {read.first, read.end};
    }

    static int rowsDrawn(void* context, const uint32_t* rows, int drawnEnd) {
        TileSink& t = *static_cast<TileSink*>(context);
        int last = t.next;
        while (last < t.end &&
               areaScaleSourceRows(kFrameHeight, t.rect.h, last, last + 1).end <= drawnEnd) {
            ++last;
        }
        const int first = areaScaleSourceRows(kFrameHeight, t.rect.h, t.next, t.next + 1).first;
        if (last > t.next) {
            const int readEnd = areaScaleSourceRows(kFrameHeight, t.rect.h, t.next, last).end;
            const PixelBox drawn =
                drawnBox(rows + first * kFrameWidth, kFrameWidth, readEnd - first, kFrameWidth, 0);
            if (drawn.width > 0) {
                const int k = kFrameWidth / t.rect.w;
                const int c0 = drawn.x / k, c1 = (drawn.x + drawn.width - 1) / k + 1;
                areaScaleRows(rows + c0 * k, (c1 - c0) * k, kFrameHeight, kFrameWidth, t.tile + c0,
                              c1 - c0, t.rect.h, kFrameWidth, t.next, last);
            }
            t.next = last;
        }
        if (t.next >= t.end) return drawnEnd;
        return areaScaleSourceRows(kFrameHeight, t.rect.h, t.next, t.next + 1).first;
    }
};

// The fourteen frames side by side, each drawn and scaled by one thread: part p draws into
// workspace p the techniques it takes in turn, as its thread comes free, and the one that
// takes the current technique draws that into the frame path's own buffers, which so hold
// its frame afterwards. The threads start one after another, so the techniques that took
// longest last time go first; the tiles are the same in any order.
void renderTilesSideBySide(const FrameParams& tile, ObjectSource source, int parts) {
    RenderMode order[kRenderModeCount];
    for (int i = 0; i < kRenderModeCount; ++i)
        order[i] = RenderMode((int(tile.mode) + i) % kRenderModeCount);
    std::stable_sort(std::begin(order), std::end(order), [](RenderMode a, RenderMode b) {
        return grid.tileMs[int(a)] > grid.tileMs[int(b)];
    });
    std::atomic<int> next{0};
    auto part = [&](int p) {
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < kRenderModeCount;) {
            const Stopwatch watch;
            FrameParams f = tile;
            f.mode = order[i];
            const int tileIndex = renderModeInfo(f.mode).gridTile;
            if (f.mode == tile.mode) {
                renderFrameOnThisThread(f);
                scaleIntoTileAlone(frameBuffer(), {0, kFrameHeight}, tileIndex, source);
            } else {
                TileSink sink{clearedTile(tileIndex, source), gridTileRect(tileIndex, source)};
                renderFrameInWorkspace(f, *grid.workspaces[p],
                                       {&sink, TileSink::rowsToDraw, TileSink::rowsDrawn});
            }
            grid.tileMs[int(f.mode)] = watch.milliseconds();
        }
    };
    frameThreadPool().run(parts, part, true);
}

}  // namespace

void renderGrid(const ViewSettings& settings) {
    FrameParams tile = settings.frame;
    tile.trail = false;  // the fading trail belongs to the single view
    const int parts = std::min(grid.workspaceCount, frameThreads());
    if (kBuildHasThreads && parts > 1 && shownStoreFitsWorkspace()) {
        renderTilesSideBySide(tile, settings.objectSource, parts);
        return;
    }
    for (int i = 1; i <= kRenderModeCount; ++i) {
        tile.mode = RenderMode((int(settings.frame.mode) + i) % kRenderModeCount);
        renderFrame(tile);
        scaleFrameIntoTile(renderModeInfo(tile.mode).gridTile, settings.objectSource);
    }
}

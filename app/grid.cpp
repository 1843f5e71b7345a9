#include "app/grid.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "app/present.h"
#include "export/area_scale.h"
#include "pipeline/frame.h"
#include "raster/raster.h"
#include "scene/mesh.h"

namespace {

constexpr int kStoreHeight = kGridRows * kGridTileHeight;            // 672 of the frame area's 675
constexpr int kLatheGridWidth = kGridColumns * kGridLatheTileWidth;  // up to the panel
static_assert(kLatheGridWidth == kPanelLeft);
static_assert(kFrameWidth % kGridTileWidth == 0 && kFrameWidth % kGridLatheTileWidth == 0);

// Tiles have a thin dark edge, so that the black backgrounds of neighbours do not run
// together; the current technique's edge is drawn thicker in yellow over it.
constexpr uint32_t kGapColour = 0x00303030;
constexpr uint32_t kEdgeColour = 0x00505050;
constexpr int kOutlineThickness = 3;
constexpr int kTextMargin = 4;  // from a tile's edge to its first text cell

constexpr int kFileNameCapacity = 256;

struct GridState {
    bool shown = false;
    char fileName[kFileNameCapacity] = "";
};

GridState grid;
// The fourteen scaled frames at their places in the window, kGridTop rows up.
uint32_t tileStore[kFrameWidth * kStoreHeight];

constexpr const char* kKeyLines[] = {
    "F8     one technique",    "Space  next technique",  "F3 F4  zoom in / out",
    "Tab    new lights",       "F2     next object",     "F5 F6 F7 uv/height/tex",
    "F1     trail (one view)", "Esc    quit   F12 shot",
};

bool latheShown() {
    return viewSettings().objectSource == ObjectSource::Lathe;
}

int tileWidth() {
    return latheShown() ? kGridLatheTileWidth : kGridTileWidth;
}

// Paints `r` of the window in one colour by stretching one pixel over it.
void fillWindowRect(uint32_t colour, platform::Rect r) {
    platform::blitScaled(&colour, 1, {0, 0, 1, 1}, r);
}

void drawFrameAround(platform::Rect r, int thickness, uint32_t colour) {
    fillWindowRect(colour, {r.x, r.y, r.w, thickness});
    fillWindowRect(colour, {r.x, r.y + r.h - thickness, r.w, thickness});
    fillWindowRect(colour, {r.x, r.y, thickness, r.h});
    fillWindowRect(colour, {r.x + r.w - thickness, r.y, thickness, r.h});
}

// Text line `line` of a tile, cut to what fits inside it; false once the tile is full.
bool drawTileLine(platform::Rect tile, int line, const char* text, int length) {
    const int32_t cellWidth = platform::textCellWidth();
    const int32_t cellHeight = platform::textCellHeight();
    if (cellWidth <= 0) return false;
    const int32_t y = tile.y + kTextMargin + line * cellHeight;
    if (y + cellHeight > tile.y + tile.h - kTextMargin) return false;
    const int32_t fits = (tile.w - 2 * kTextMargin) / cellWidth;
    platform::drawText(tile.x + kTextMargin, y, text, length < fits ? length : fits);
    return true;
}

bool drawTileLine(platform::Rect tile, int line, const char* text) {
    return drawTileLine(tile, line, text, int(std::strlen(text)));
}

// The mode's name without the padding that makes it 36 characters.
int trimmedLength(const char* name) {
    int length = kModeNameLength;
    while (length > 0 && name[length - 1] == ' ') --length;
    return length;
}

const char* objectName() {
    switch (viewSettings().objectSource) {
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

void drawFactsTile(platform::Rect tile) {
    char line[64];
    drawTileLine(tile, 0, "Model");
    drawTileLine(tile, 1, objectName());
    std::snprintf(line, sizeof line, "vertices %d", int(mesh().vertexCount));
    drawTileLine(tile, 2, line);
    std::snprintf(line, sizeof line, "faces    %d", int(mesh().faceCount));
    drawTileLine(tile, 3, line);
}

void drawKeysTile(platform::Rect tile) {
    drawTileLine(tile, 0, "Keys");
    int line = 1;
    for (const char* text : kKeyLines) {
        if (!drawTileLine(tile, line++, text)) return;
    }
}

// What the tiles leave of the window below the strip: the rows under the last tile row
// and, with the lathe, the area above the side panel.
void clearAroundTiles(int gridWidth) {
    const int below = kGridTop + kStoreHeight;
    fillWindowRect(kGapColour, {0, below, gridWidth, platform::kWindowHeight - below});
    if (gridWidth < platform::kWindowWidth) {
        fillWindowRect(kGapColour, {gridWidth, kGridTop, platform::kWindowWidth - gridWidth,
                                    kPanelTop - kGridTop});
    }
}

// Rows y0..y1 and columns x0..x1 of the frame hold everything that is not 0, the clear
// value; false when nothing was drawn. Rows are searched in groups of 16 pixels from both
// ends, so a drawn row is read only up to the groups of its first and last drawn pixels;
// the columns are those of whole groups.
struct DrawnArea {
    int x0, x1, y0, y1;
};

constexpr int kSearchGroup = 16;
static_assert(kFrameWidth % kSearchGroup == 0);

bool isZero(const uint32_t* group) {
    const auto* p = reinterpret_cast<const __m128i*>(group);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                     _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF;
}

bool findDrawnArea(const uint32_t* frame, DrawnArea& area) {
    area = {kFrameWidth, -1, kFrameHeight, -1};
    for (int y = 0; y < kFrameHeight; ++y) {
        const uint32_t* row = frame + y * kFrameWidth;
        int left = 0;
        while (left < kFrameWidth && isZero(row + left)) left += kSearchGroup;
        if (left == kFrameWidth) continue;
        int right = kFrameWidth - kSearchGroup;
        while (isZero(row + right)) right -= kSearchGroup;
        area.x0 = std::min(area.x0, left);
        area.x1 = std::max(area.x1, right + kSearchGroup - 1);
        area.y0 = std::min(area.y0, y);
        area.y1 = y;
    }
    return area.y1 >= 0;
}

}  // namespace

// Outside the drawn area the frame is all 0, and so is its mean, so only the part of the
// tile over that area is scaled. The part is cut where edges of tile pixels meet edges of
// frame pixels (at every tile column, at every 56th tile row), so that each of its pixels
// is the same mean over the same frame pixels as in a scaling of the whole frame.
void scaleFrameIntoTile(int tileIndex) {
    const platform::Rect r = gridTileRect(tileIndex);
    uint32_t* tile = tileStore + (r.y - kGridTop) * kFrameWidth + r.x;
    for (int y = 0; y < r.h; ++y) std::fill_n(tile + y * kFrameWidth, r.w, 0u);
    DrawnArea drawn;
    if (!findDrawnArea(frameBuffer(), drawn)) return;
    const int columnsPerPixel = kFrameWidth / r.w;  // a whole number for both tile widths
    const int g = std::gcd(kFrameHeight, r.h);
    const int bandRows = kFrameHeight / g, bandTileRows = r.h / g;
    const int c0 = drawn.x0 / columnsPerPixel, c1 = drawn.x1 / columnsPerPixel + 1;
    const int b0 = drawn.y0 / bandRows, b1 = drawn.y1 / bandRows + 1;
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
    grid = GridState{};
}

void setGridFileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    std::snprintf(grid.fileName, sizeof grid.fileName, "%s", slash ? slash + 1 : path);
}

platform::Rect gridTileRect(int tile) {
    const int w = tileWidth();
    return {tile % kGridColumns * w, kGridTop + tile / kGridColumns * kGridTileHeight, w,
            kGridTileHeight};
}

const uint32_t* gridImage() {
    return tileStore;
}

void renderGrid(const ViewSettings& settings) {
    ViewSettings tile = settings;
    tile.trail = 0;  // the fading trail belongs to the single view
    for (int i = 1; i <= kRenderModeCount; ++i) {
        tile.mode = RenderMode((int(settings.mode) + i) % kRenderModeCount);
        renderFrame(frameParamsFrom(tile));
        scaleFrameIntoTile(int(tile.mode));
    }
}

void presentGrid() {
    const int gridWidth = latheShown() ? kLatheGridWidth : platform::kWindowWidth;
    platform::blitScaled(tileStore, kFrameWidth, {0, 0, gridWidth, kStoreHeight},
                         {0, kGridTop, gridWidth, kStoreHeight});
    clearAroundTiles(gridWidth);
    fillWindowRect(kGapColour, gridTileRect(kFactsTile));
    fillWindowRect(kGapColour, gridTileRect(kKeysTile));
    for (int t = 0; t < kGridColumns * kGridRows; ++t) {
        drawFrameAround(gridTileRect(t), 1, kEdgeColour);
    }
    for (int m = 0; m < kRenderModeCount; ++m) {
        const char* name = modeName(RenderMode(m));
        drawTileLine(gridTileRect(m), 0, name, trimmedLength(name));
    }
    drawFactsTile(gridTileRect(kFactsTile));
    drawKeysTile(gridTileRect(kKeysTile));
    drawFrameAround(gridTileRect(int(viewSettings().mode)), kOutlineThickness, kGridOutlineColour);
    if (latheShown()) presentSidePanel();
    printModeName();
}

#include "app/frame_step.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/grid.h"
#include "app/layout.h"
#include "app/overlay.h"
#include "app/stopwatch.h"
#include "app/testing.h"
#include "lathe/panel.h"
#include "pipeline/frame.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "scene/mesh.h"

namespace {

constexpr uint32_t kBlackPixel = 0;

// Tiles have a thin dark edge, so that the black backgrounds of neighbours do not run
// together; the current technique's edge is drawn thicker in yellow over it.
constexpr uint32_t kGapColour = 0x00303030;
constexpr uint32_t kEdgeColour = 0x00505050;
constexpr int kOutlineThickness = 3;
constexpr int kTextMargin = 4;  // from a tile's edge to its first text cell

constexpr const char* kKeyLines[] = {
    "F8     one technique",    "Space  next technique",  "F3 F4  zoom in / out",
    "Tab    new lights",       "F2     next object",     "F5 F6 F7 uv/height/tex",
    "F1     trail (one view)", "Esc    quit   F12 shot",
};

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

void drawFactsTile(platform::Rect tile, ObjectSource source) {
    char line[64];
    drawTileLine(tile, 0, "Model");
    drawTileLine(tile, 1, gridObjectName(source));
    const MeshCounts counts = shownCounts();
    std::snprintf(line, sizeof line, "vertices %u", unsigned(counts.vertices));
    drawTileLine(tile, 2, line);
    std::snprintf(line, sizeof line, "faces    %u", unsigned(counts.faces));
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
    const int below = kGridTop + kGridHeight;
    fillWindowRect(kGapColour, {0, below, gridWidth, platform::kWindowHeight - below});
    if (gridWidth < platform::kWindowWidth) {
        fillWindowRect(kGapColour, {gridWidth, kGridTop, platform::kWindowWidth - gridWidth,
                                    kPanelTop - kGridTop});
    }
}

// A copy of a whole frame or the grid's image into the window, in parts of rows on the
// frame's threads in use.
void copyInBands(const uint32_t* pixels, int32_t pitch, platform::Rect src, platform::Rect dst) {
    WorkerPool& pool = frameThreadPool();
    const platform::ScaledCopy copy = platform::prepareScaledCopy(pixels, pitch, src, dst);
    const int parts = pool.threadsInUse();
    auto part = [&](int p) { platform::copyScaledPart(copy, p, parts); };
    pool.run(parts, part);
}

// The processor time of the whole process, all threads together, in milliseconds.
double processorMs() {
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// Milliseconds on the steady clock, for the overlay's frames per second.
double frameClockMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void printModeName(RenderMode mode) {
    platform::drawText(kModeNameX, kModeNameY, renderModeInfo(mode).name, kModeNameLength);
}

void presentSidePanel() {
    drawSidePanel();
    platform::blitScaled(sidePanel(), kPanelSize, {0, 0, kPanelSize, kPanelSize}, kPanelRect);
}

void presentFrame(RenderMode mode) {
    copyInBands(frameBuffer(), kFrameWidth, {0, 0, kFrameWidth, kFrameHeight}, kFrameView);
    printModeName(mode);
}

void presentLathe(RenderMode mode) {
    copyInBands(frameBuffer(), kFrameWidth, {0, 0, kFrameWidth, kFrameHeight}, kLatheFrameView);
    presentSidePanel();
    printModeName(mode);
}

void presentGrid(const ViewSettings& settings) {
    const ObjectSource source = settings.objectSource;
    const bool lathe = source == ObjectSource::Lathe;
    const int gridWidth = lathe ? kPanelLeft : platform::kWindowWidth;
    copyInBands(gridImage(), kFrameWidth, {0, 0, gridWidth, kGridHeight},
                {0, kGridTop, gridWidth, kGridHeight});
    clearAroundTiles(gridWidth);
    fillWindowRect(kGapColour, gridTileRect(kFactsTile, source));
    fillWindowRect(kGapColour, gridTileRect(kKeysTile, source));
    for (int t = 0; t < kGridTiles; ++t) drawFrameAround(gridTileRect(t, source), 1, kEdgeColour);
    for (const RenderModeInfo& m : kRenderModes) {
        drawTileLine(gridTileRect(m.gridTile, source), 0, m.name, trimmedLength(m.name));
    }
    drawFactsTile(gridTileRect(kFactsTile, source), source);
    drawKeysTile(gridTileRect(kKeysTile, source));
    drawFrameAround(gridTileRect(renderModeInfo(settings.frame.mode).gridTile, source),
                    kOutlineThickness, kGridOutlineColour);
    if (lathe) presentSidePanel();
    printModeName(settings.frame.mode);
}

void presentCurrent(const ViewSettings& settings) {
    if (gridShown()) {
        presentGrid(settings);
    } else if (settings.objectSource == ObjectSource::Lathe) {
        presentLathe(settings.frame.mode);
    } else {
        presentFrame(settings.frame.mode);
    }
    // The drawing threads sleep while the frame is shown and until the next is drawn.
    restFrameThreads();
    drawOverlay(settings);
    platform::showWindowImage();
}

void blankStrip() {
    platform::blitScaled(&kBlackPixel, 1, {0, 0, 1, 1}, kStripRect);
}

void frameStep() {
    Stopwatch draw;
    const double processorBefore = processorMs();
    if (gridShown()) {
        renderGrid(viewSettings());
    } else {
        renderFrame(viewSettings().frame);
    }
    noteFrameWork(processorMs() - processorBefore);
    noteFrameTimes(draw.milliseconds(), frameClockMs());
    advanceFrameCounter();
    presentCurrent(viewSettings());
}

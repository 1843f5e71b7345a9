/*
 * Composes the window image from the frame, the side panel or grid, and the mode name. The
 * functions here draw into that image, and presentCurrent alone goes on to call showWindowImage.
 */
#include "app/present.h"

#include "app/grid.h"
#include "app/settings.h"
#include "lathe/panel.h"
#include "platform/platform.h"
#include "raster/raster.h"

namespace {

constexpr int kStripHeight = 30;
constexpr int kNameX = 10;
constexpr int kNameY = 10;
constexpr uint32_t kBlackPixel = 0;

}  // namespace

void printModeName() {
    platform::drawText(kNameX, kNameY, modeName(viewSettings().mode), kModeNameLength);
}

void presentSidePanel() {
    drawSidePanel();
    platform::blitScaled(sidePanel(), kPanelSize, {0, 0, kPanelSize, kPanelSize},
                         {kPanelLeft, kPanelTop, kPanelSize, kPanelSize});
}

void presentFrame() {
    // 705 destination rows, not 675: the frame is stretched and its bottom is cut off.
    platform::blitScaled(frameBuffer(), kFrameWidth, {0, 0, kFrameWidth, kFrameHeight},
                         {0, kStripHeight, kFrameWidth, platform::kWindowHeight});
    printModeName();
}

void presentLathe() {
    // 1200 frame columns go into 800, two thirds of their width, while the rows are stretched as
    // in presentFrame.
    platform::blitScaled(frameBuffer(), kFrameWidth, {0, 0, kFrameWidth, kFrameHeight},
                         {0, kStripHeight, kPanelLeft, platform::kWindowHeight});
    presentSidePanel();
    printModeName();
}

void presentCurrent() {
    // The grid is tested first because presentGrid covers the lathe source too.
    if (gridShown()) {
        presentGrid();
    } else if (viewSettings().objectSource == ObjectSource::Lathe) {
        presentLathe();
    } else {
        presentFrame();
    }
    platform::showWindowImage();
}

void blankStrip() {
    platform::blitScaled(&kBlackPixel, 1, {0, 0, 1, 1}, {0, 0, kFrameWidth, kStripHeight});
}

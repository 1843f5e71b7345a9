/*
 * Makes a preview in two renders: a small one to measure where the model lands, then a larger one
 * centred on that area. runThumbnail puts this between reading the model and writing the file, and
 * looks for an interrupt before the output is begun, before it is committed and before the exit
 * code is chosen.
 */
#include "app/thumbnail_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/interrupt.h"
#include "app/run.h"
#include "app/startup.h"
#include "export/output_file.h"
#include "export/thumbnail.h"
#include "pipeline/frame.h"
#include "raster/raster.h"
#include "scene/reader.h"

namespace {

// What the zoomed render may fill: all but a thin border, so rounding cannot cut an edge.
constexpr float kFillShare = 0.96f;

DrawnFrame renderedFrame() {
    return {frameBuffer(), depthBuffer(), int32_t(kDepthClear16_16),
            kFrameWidth,   kFrameHeight,  kFrameWidth};
}

}  // namespace

void renderThumbnailFrame(ViewSettings& settings) {
    settings.mode = RenderMode::GouraudShading;
    settings.trail = 0;
    settings.frameCounter = kThumbnailFrame;
    settings.scale = kThumbnailProbeScale;
    settings.centreX = kFrameWidth / 2;
    settings.centreY = kFrameHeight / 2;
    renderFrame(frameParamsFrom(settings));
    const PixelBox box = drawnBox(renderedFrame());
    // With nothing drawn there is no area to zoom to, and the divisions below would be by zero.
    if (box.width == 0) return;

    // Projection is x scale + centre, so zooming by f about the box's centre maps it onto
    // the frame's centre.
    const float zoom = std::min({kFrameWidth * kFillShare / float(box.width),
                                 kFrameHeight * kFillShare / float(box.height),
                                 kThumbnailMaxScale / kThumbnailProbeScale});
    // The area already fills its share of the frame, so the first render stands.
    if (zoom <= 1.0f) return;
    const float boxCentreX = float(box.x) + 0.5f * float(box.width);
    const float boxCentreY = float(box.y) + 0.5f * float(box.height);
    // A box 324 rows high allows a zoom of 675 x 0.96 / 324 = 2, if its width does too, and the
    // scale becomes 380. The last limit, 500 / 190, holds the zoom to about 2.63.
    settings.scale = kThumbnailProbeScale * zoom;
    settings.centreX =
        int16_t(std::lround(settings.centreX - (boxCentreX - settings.centreX) * zoom));
    // With centre 337, box centre 367 and zoom 2 this gives 337 - 30 x 2 = 277; the box's centre,
    // now 60 below that, lands on 337.
    settings.centreY =
        int16_t(std::lround(settings.centreY - (boxCentreY - settings.centreY) * zoom));
    renderFrame(frameParamsFrom(settings));
}

int runThumbnail(const CommandLine& commandLine) {
    watchInterrupts();
    if (!readModelOrSay(commandLine)) return 1;
    prepareScene();
    renderThumbnailFrame(viewSettings());
    // Nothing has been begun yet, so there is no output to discard.
    if (interrupted()) return interruptExitCode();
    // Written aside and renamed, so a file manager never reads half a preview.
    PendingOutput pending;
    // Stands as the result when beginOutput fails and writeThumbnail is never called.
    ThumbnailStatus status = ThumbnailStatus::CannotWrite;
    if (beginOutput(commandLine.thumbnailPath, pending)) {
        status = writeThumbnail(pending.temporary, renderedFrame(), commandLine.thumbnailSize);
    }
    // An interrupt drops even a fully written picture, as long as it has not been committed.
    if (status != ThumbnailStatus::Ok || interrupted()) {
        discardOutput(pending);
    } else if (!commitOutput(pending)) {
        status = ThumbnailStatus::CannotWrite;
    }
    // Comes before the switch, so an interrupted run prints no message and its exit code wins over
    // the status.
    if (interrupted()) return interruptExitCode();
    switch (status) {
        case ThumbnailStatus::Ok:
            return 0;
        case ThumbnailStatus::NothingDrawn:
            std::fprintf(stderr, "quintarra: %s: nothing to draw\n", commandLine.model);
            return 1;
        case ThumbnailStatus::CannotWrite:
            std::fprintf(stderr, "quintarra: cannot write %s\n", commandLine.thumbnailPath);
            return 1;
    }
    return 1;
}

#include "app/thumbnail_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/interrupt.h"
#include "app/own_look.h"
#include "app/settings.h"
#include "app/startup.h"
#include "export/output_file.h"
#include "export/thumbnail.h"
#include "import/importer.h"
#include "pipeline/frame.h"
#include "raster/raster.h"
#include "scene/file_name.h"
#include "scene/reader.h"

namespace {

// What the zoomed render may fill: all but a thin border, so rounding cannot cut an edge.
constexpr float kFillShare = 0.96f;

DrawnFrame renderedFrame(RenderMode mode) {
    return {frameBuffer(), depthBuffer(), int32_t(renderModeInfo(mode).depthClear),
            kFrameWidth,   kFrameHeight,  kFrameWidth};
}

}  // namespace

UpAxis fileUpAxis(const char* path) {
    // STL comes from CAD and printing, where Z is up, as in 3DS; glTF is Y-up by its own
    // definition and the importer's other formats are by common use.
    if (!isImportedFormat(path) || hasExtension(path, ".stl")) return UpAxis::PlusZ;
    return UpAxis::PlusY;
}

void setThumbnailTurn(const CommandLine& commandLine, FrameParams& params) {
    params.view.up = commandLine.upGiven ? commandLine.up : fileUpAxis(commandLine.model);
    if (commandLine.spinGiven && commandLine.spin == Spin::Tumble) {
        params.view.spin = Spin::Tumble;
        params.view.user = kIdentityTurn;
        params.frameCounter = kThumbnailFrame;
        return;
    }
    // Still at frame 0 turns by nothing, so the user's turn holds the whole view.
    params.view.spin = Spin::Still;
    params.frameCounter = 0;
    params.view.user = screenTurn(kThumbnailYaw, kThumbnailTilt);
}

void renderThumbnailFrame(FrameParams& params) {
    params.trail = false;
    params.scale = kThumbnailProbeScale;
    params.centreX = kFrameWidth / 2;
    params.centreY = kFrameHeight / 2;
    renderFrame(params);
    const PixelBox box = drawnBox(renderedFrame(params.mode));
    if (box.width == 0) return;

    // Projection is x scale + centre, so zooming by f about the box's centre maps it onto
    // the frame's centre.
    const float zoom = std::min({kFrameWidth * kFillShare / float(box.width),
                                 kFrameHeight * kFillShare / float(box.height),
                                 kThumbnailMaxScale / kThumbnailProbeScale});
    if (zoom <= 1.0f) return;
    const float boxCentreX = float(box.x) + 0.5f * float(box.width);
    const float boxCentreY = float(box.y) + 0.5f * float(box.height);
    params.scale = kThumbnailProbeScale * zoom;
    params.centreX = int16_t(std::lround(params.centreX - (boxCentreX - params.centreX) * zoom));
    params.centreY = int16_t(std::lround(params.centreY - (boxCentreY - params.centreY) * zoom));
    renderFrame(params);
}

int runThumbnail(const CommandLine& commandLine) {
    watchInterrupts();
    // Written aside and renamed, so a file manager never reads half a preview; made before
    // the model is read, so a folder that takes no file is found first.
    PendingOutput pending;
    char reason[256] = "";
    if (!beginOutput(commandLine.thumbnailPath, pending, reason, sizeof reason)) {
        std::fprintf(stderr, "quintarra: cannot write %s: %s\n", commandLine.thumbnailPath, reason);
        return 1;
    }
    if (!readModelOrSay(commandLine)) return 1;
    applyViewOptions(commandLine);
    prepareScene();
    // A preview of the model as it was made: its own look under white light.
    if (commandLine.materials) toggleNeutralLights();
    FrameParams params = viewSettings().frame;
    if (commandLine.technique < 0)
        params.mode = commandLine.materials ? kThumbnailLookMode : kThumbnailMode;
    setThumbnailTurn(commandLine, params);
    renderThumbnailFrame(params);
    if (interrupted()) return interruptExitCode();
    ThumbnailStatus status = writeThumbnail(pending.temporary, renderedFrame(params.mode),
                                            commandLine.thumbnailSize, reason, sizeof reason);
    if (status == ThumbnailStatus::Ok && !interrupted() &&
        !commitOutput(pending, reason, sizeof reason)) {
        status = ThumbnailStatus::CannotWrite;
    }
    if (interrupted()) return interruptExitCode();
    switch (status) {
        case ThumbnailStatus::Ok:
            return 0;
        case ThumbnailStatus::NothingDrawn:
            std::fprintf(stderr, "quintarra: %s: nothing to draw\n", commandLine.model);
            return 1;
        case ThumbnailStatus::CannotWrite:
            std::fprintf(stderr, "quintarra: cannot write %s: %s\n", commandLine.thumbnailPath,
                         reason);
            return 1;
    }
    return 1;
}

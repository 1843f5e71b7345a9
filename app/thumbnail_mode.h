// --thumbnail: the model drawn once, Gouraud-lit (or in --technique's technique) at a fixed
// turn, as a square PNG preview.
#pragma once

#include "app/cli.h"
#include "pipeline/frame.h"

// The frame a preview is taken at: a three-quarter turn (a = 22.5 degrees, b = 45).
constexpr uint32_t kThumbnailFrame = 16;
// The technique of a preview unless --technique names another.
constexpr RenderMode kThumbnailMode = RenderMode::GouraudShading;
// A first render at this scale keeps every turn of a -1..1 model inside the 675 rows
// (half of them over the square root of 3).
constexpr float kThumbnailProbeScale = 190.0f;
// The zoom of the second render stays below this so that depths stay positive.
constexpr float kThumbnailMaxScale = 500.0f;

// Renders the prepared scene for a preview in params.mode into the frame and depth
// buffers: once to find the drawn area, then zoomed and re-centred so that area fills the
// frame. Sets trail, frame counter, scale and centre in `params`; the tilt, the view's
// turn and the depth offset stay.
void renderThumbnailFrame(FrameParams& params);

// Reads the model, renders it and writes the thumbnail. Exit code 1, and no file, when the
// model cannot be read or nothing of it is drawn.
int runThumbnail(const CommandLine& commandLine);

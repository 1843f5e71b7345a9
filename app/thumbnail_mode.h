// --thumbnail: the model drawn once, Gouraud-lit (or in --technique's technique), upright
// and from three quarters above, as a square PNG preview.
#pragma once

#include "app/cli.h"
#include "pipeline/frame.h"

// The preview's view, as screenTurn takes it (radians): the file's own up axis up, the
// near side turned 30 degrees to the left about it and then 20 degrees down, so that the
// front, one side and the top show and the model stands as it would on a table.
constexpr double kThumbnailYaw = -3.14159265358979323846 / 6.0;
constexpr double kThumbnailTilt = -3.14159265358979323846 / 9.0;
// With --spin tumble, the tumbling turn at this frame instead (a = 22.5 degrees, b = 45).
constexpr uint32_t kThumbnailFrame = 16;
// The technique of a preview unless --technique names another.
constexpr RenderMode kThumbnailMode = RenderMode::GouraudShading;
// With --materials: the same light over the model's own colours.
constexpr RenderMode kThumbnailLookMode = RenderMode::GouraudTexture;
// A first render at this scale keeps every turn of a -1..1 model inside the 675 rows
// (half of them over the square root of 3).
constexpr float kThumbnailProbeScale = 190.0f;
// The zoom of the second render stays below this so that depths stay positive.
constexpr float kThumbnailMaxScale = 500.0f;

// The axis that points up in files of `path`'s format as they are commonly made: +Z for
// 3DS files (and whatever else the 3DS reader reads) and STL files, +Y for glTF, OBJ,
// PLY, OFF, FBX and COLLADA (whose own up_axis the importer turns to +Y).
UpAxis fileUpAxis(const char* path);

// The preview's turn into `params`' view and frame counter: kThumbnailYaw and
// kThumbnailTilt about the model file's up axis (fileUpAxis), or --up's; with --spin
// tumble the tumbling turn at kThumbnailFrame about that axis.
void setThumbnailTurn(const CommandLine& commandLine, FrameParams& params);

// Renders the prepared scene for a preview in params.mode into the frame and depth
// buffers: once to find the drawn area, then zoomed and re-centred so that area fills the
// frame. Sets trail, scale and centre in `params`; the turn and the depth offset stay.
void renderThumbnailFrame(FrameParams& params);

// Reads the model, renders it and writes the thumbnail. Exit code 1, and no file, when the
// model cannot be read or nothing of it is drawn.
int runThumbnail(const CommandLine& commandLine);

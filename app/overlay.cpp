/*
 * Turns the facts of the current view into six text lines and draws them over the window image.
 * Two paths meet in one static state: noteFrameTimes gathers frame times into means, and
 * drawOverlay has overlayText format those means with the settings, the mesh counts and the model
 * file's counts. Measuring does not depend on the overlay being shown, so toggling it neither
 * restarts a measure nor loses the last means.
 */
#include "app/overlay.h"

#include <cstdio>
#include <cstring>

#include "app/grid.h"
#include "app/model_file.h"
#include "pipeline/render_mode.h"
#include "platform/platform.h"
#include "scene/mesh.h"

namespace {

// The shown means are taken over this long, so that they can be read as they change.
constexpr double kMeasureMs = 500.0;

struct OverlayState {
    bool shown = false;
    // The frames of the measure in progress, and the last whole one.
    int frames = 0;
    // A negative startMs means no measure has begun, so end times must not be negative.
    double drawMs = 0.0, startMs = -1.0;
    double meanDrawMs = 0.0, framesPerSecond = 0.0;
    bool measured = false;
};

OverlayState overlay;

// "3DS", "OBJ", ... from the name's extension.
void formatOf(const char* path, char* out, std::size_t size) {
    const char* slash = std::strrchr(path, '/');
    // Searching from the last slash keeps a dot in a folder name from counting: "a.b/model" gives
    // an empty format.
    const char* dot = std::strrchr(slash ? slash : path, '.');
    std::size_t n = 0;
    for (const char* c = dot ? dot + 1 : ""; *c && n + 1 < size; ++c)
        out[n++] = *c >= 'a' && *c <= 'z' ? char(*c - 'a' + 'A') : *c;
    out[n] = '\0';
}

// Mode names are padded with blanks to a fixed width; the length returned here is the precision
// for "%.*s", which keeps the padding out of the line.
int trimmed(const char* name) {
    int length = kModeNameLength;
    while (length > 0 && name[length - 1] == ' ') --length;
    return length;
}

}  // namespace

bool overlayShown() {
    return overlay.shown;
}

void toggleOverlay() {
    overlay.shown = !overlay.shown;
}

void noteFrameTimes(double drawMs, double endMs) {
    if (overlay.startMs < 0.0) {
        overlay.startMs = endMs;  // the first frame only starts the measure
        return;
    }
    ++overlay.frames;
    overlay.drawMs += drawMs;
    const double elapsed = endMs - overlay.startMs;
    if (elapsed < kMeasureMs) return;
    // At least one frame has been counted by here, so the division is sound.
    overlay.meanDrawMs = overlay.drawMs / overlay.frames;
    // Five frames ending over 500 ms after the start give 5 * 1000 / 500 = 10 per second.
    overlay.framesPerSecond = overlay.frames * 1000.0 / elapsed;
    overlay.measured = true;
    overlay.frames = 0;
    overlay.drawMs = 0.0;
    // The next measure starts where this one ended, so no time between frames is left out.
    overlay.startMs = endMs;
}

int overlayText(const ViewSettings& s, char lines[kOverlayLines][kOverlayLineLength]) {
    constexpr int kSize = kOverlayLineLength;
    const bool file = s.objectSource == ObjectSource::FileModel;
    const MeshCounts m = shownCounts();
    const char* path = modelFilePath();
    const bool named = file && path[0] != '\0';
    if (named) {
        char format[16] = "";
        formatOf(path, format, sizeof format);
        const char* slash = std::strrchr(path, '/');
        // At most 50 bytes of name, two blanks and 15 of format make 67, so a long name cannot
        // push the format off the 72-byte line.
        std::snprintf(lines[0], kSize, "%.50s  %s", slash ? slash + 1 : path, format);
        const ModelFileCounts inFile = modelFileCounts();
        std::snprintf(lines[1], kSize, "vertices %u stored, %u in the file", m.vertices,
                      inFile.vertices);
        std::snprintf(lines[2], kSize, "faces    %u stored, %u in the file", m.faces, inFile.faces);
    } else {
        // A built-in object, or no model file at all.
        std::snprintf(lines[0], kSize, "%s", gridObjectName(s.objectSource));
        std::snprintf(lines[1], kSize, "vertices %u", m.vertices);
        std::snprintf(lines[2], kSize, "faces    %u", m.faces);
    }
    const RenderModeInfo& mode = renderModeInfo(s.frame.mode);
    std::snprintf(lines[3], kSize, "technique %d %.*s", int(s.frame.mode), trimmed(mode.name),
                  mode.name);
    if (overlay.measured) {
        std::snprintf(lines[4], kSize, "frame %.2f ms drawn, %.1f frames per second",
                      overlay.meanDrawMs, overlay.framesPerSecond);
    } else {
        std::snprintf(lines[4], kSize, "frame (measuring)");
    }
    // Zoom is relative to kStartScale, so it reads 1 at the starting scale.
    std::snprintf(lines[5], kSize, "spin %s  up %s  zoom %.3g (scale %.4g)",
                  spinName(s.frame.view.spin), upAxisName(s.frame.view.up),
                  double(s.frame.scale) / kStartScale, double(s.frame.scale));
    return kOverlayLines;
}

void drawOverlay(const ViewSettings& settings) {
    if (!overlay.shown) return;
    char lines[kOverlayLines][kOverlayLineLength];
    const int count = overlayText(settings, lines);
    const int32_t cell = platform::textCellHeight();
    for (int i = 0; i < count; ++i) {
        platform::drawText(kOverlayX, kOverlayY + i * cell, lines[i],
                           int32_t(std::strlen(lines[i])));
    }
}

void resetOverlay() {
    overlay = OverlayState{};
}

#include "app/view.h"

#include <cmath>

#include "app/grid.h"
#include "app/layout.h"
#include "app/settings.h"
#include "scene/mesh.h"

using platform::MouseButton;

namespace {

struct DragState {
    bool turning = false;
    uint8_t panButtons = 0;  // bit per MouseButton held since its press
    int32_t lastX = 0, lastY = 0;
};

DragState drag;

uint8_t bitOf(MouseButton button) {
    return uint8_t(1u << int(button));
}

// Where the frame is shown in the window: frame point = (window point - origin) x scale.
struct FrameMapping {
    double originX, originY;
    double scaleX, scaleY;
    bool shown;  // false where the pointer is on no frame (a grid tile without one)
};

FrameMapping mappingOf(platform::Rect view) {
    return {double(view.x), double(view.y), double(kFrameWidth) / view.w,
            double(kFrameHeight) / view.h, true};
}

// The single view stretches the frame over kFrameView (its last rows outside the window),
// the lathe view over the columns left of the panel, the grid into the tile under (x, y).
FrameMapping frameMappingAt(int32_t x, int32_t y) {
    const ObjectSource source = viewSettings().objectSource;
    if (!gridShown())
        return mappingOf(source == ObjectSource::Lathe ? kLatheFrameView : kFrameView);
    for (const RenderModeInfo& m : kRenderModes) {
        const platform::Rect tile = gridTileRect(m.gridTile, source);
        if (x >= tile.x && x < tile.x + tile.w && y >= tile.y && y < tile.y + tile.h)
            return mappingOf(tile);
    }
    FrameMapping none = mappingOf(gridTileRect(0, source));
    none.shown = false;
    return none;
}

void turnBy(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;  // a turn of nothing would still cost the exact path
    const TurnMatrix step = screenTurn(dx * kTurnPerPixel, -dy * kTurnPerPixel);
    setUserTurn(orthonormalised(step * viewSettings().frame.view.user));
}

void panBy(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    const FrameMapping m = frameMappingAt(drag.lastX, drag.lastY);
    const ViewSettings& s = viewSettings();
    setPan(s.panX + dx * m.scaleX, s.panY + dy * m.scaleY);
}

float startScale() {
    const float fitted = viewSettings().fitAtStart ? fitScale() : 0.0f;
    return fitted > 0.0f ? fitted : kStartScale;
}

}  // namespace

bool zoomBy(float factor) {
    const float zoomed = viewSettings().frame.scale * factor;
    if (!std::isnormal(zoomed)) return false;
    setScale(zoomed);
    return true;
}

void wheelZoom(int32_t x, int32_t y, int32_t notches) {
    const FrameMapping m = frameMappingAt(x, y);
    const FrameParams start;
    for (int32_t i = 0; i < std::abs(notches); ++i) {
        const ViewSettings& s = viewSettings();
        const double before = s.frame.scale;
        if (!zoomBy(notches < 0 ? kZoomIn : kZoomOut)) return;
        if (!m.shown) continue;  // about the centre where no frame is under the pointer
        // The frame point under the pointer keeps its place: the centre moves away from
        // it (or towards it) by the zoom's ratio.
        const double ratio = double(s.frame.scale) / before;
        const double px = (x - m.originX) * m.scaleX, py = (y - m.originY) * m.scaleY;
        const double cx = start.centreX + s.panX, cy = start.centreY + s.panY;
        setPan(px + (cx - px) * ratio - start.centreX, py + (cy - py) * ratio - start.centreY);
    }
}

void startViewDrag(MouseButton button, int32_t x, int32_t y) {
    if (y < kStripHeight) return;
    if (button == MouseButton::Left) {
        drag.turning = true;
    } else {
        drag.panButtons |= bitOf(button);
    }
    drag.lastX = x;
    drag.lastY = y;
}

void moveViewDrag(int32_t x, int32_t y) {
    if (!drag.turning && drag.panButtons == 0) return;
    const int32_t dx = x - drag.lastX, dy = y - drag.lastY;
    if (drag.turning) turnBy(dx, dy);
    if (drag.panButtons != 0) panBy(dx, dy);
    drag.lastX = x;
    drag.lastY = y;
}

void endViewDrag(MouseButton button) {
    if (button == MouseButton::Left) {
        drag.turning = false;
    } else {
        drag.panButtons &= uint8_t(~bitOf(button));
    }
}

void cycleSpin() {
    setSpin(Spin((int(viewSettings().frame.view.spin) + 1) % kSpinCount));
}

void cycleUpAxis() {
    setUpAxis(UpAxis((int(viewSettings().frame.view.up) + 1) % kUpAxisCount));
}

void resetView() {
    setUserTurn(kIdentityTurn);
    setPan(0.0, 0.0);
    setScale(startScale());
}

float fitScale() {
    // The model turns about the origin, so the sphere about it holds it in every turn.
    const Float3* vertices = shownVertices();
    const uint32_t count = shownCounts().vertices;
    double farthest = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        const Float3 v = vertices[i];
        const double d = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
        if (d > farthest) farthest = d;  // false for NaN, which has no place to fit
    }
    if (farthest == 0.0 || !std::isfinite(farthest)) return 0.0f;
    const float scale = float(kFitRadius / std::sqrt(farthest));
    return std::isnormal(scale) ? scale : 0.0f;
}

void fitView() {
    const float scale = fitScale();
    if (scale == 0.0f) return;
    setScale(scale);
    setPan(0.0, 0.0);
}

void resetViewDrags() {
    drag = DragState{};
}

#include "lathe/panel.h"

#include <emmintrin.h>

#include <algorithm>

#include "lathe/bezier.h"
#include "raster/lines.h"

namespace {

constexpr uint32_t kBackground = 0xFF1F1F1Fu;
constexpr uint32_t kControlColour = 0x00FF0000u;  // red, below the id byte
constexpr uint32_t kAxisColour = 0x0000FFFFu;     // cyan, below the id byte
constexpr uint32_t kDotColour = 0x00FFFFFFu;      // white, id byte 0

// Markers are drawn 5 x 5, left of the point; keeping the point in 5..395 keeps the block
// inside the panel.
constexpr int16_t kMarkerLo = 5;
constexpr int16_t kMarkerHi = kPanelSize - 5;

constexpr PanelPoint kStartControl[4] = {packPanelPoint(10, 20), packPanelPoint(40, 320),
                                         packPanelPoint(150, 90), packPanelPoint(170, 220)};
constexpr PanelPoint kStartAxis[2] = {packPanelPoint(100, 100), packPanelPoint(30, 30)};

// The module's state: the points, constant-initialised so that the start values hold
// before any other code runs, and the image, all zero until first drawn. The image is
// kept apart so that it is not stored in the executable, as it would be beside the
// points' non-zero start values.
struct PanelState {
    PanelPoint control[4] = {kStartControl[0], kStartControl[1], kStartControl[2],
                             kStartControl[3]};
    PanelPoint axis[2] = {kStartAxis[0], kStartAxis[1]};
    uint32_t* image;
};
alignas(16) uint32_t panelImage[kPanelPixels];
constinit PanelState panel = {.image = panelImage};

PanelPoint clampedPoint(PanelPoint p, int16_t lo, int16_t hi) {
    return packPanelPoint(std::clamp(panelX(p), lo, hi), std::clamp(panelY(p), lo, hi));
}

void fillBackground() {
    const __m128i fill = _mm_set1_epi32(int(kBackground));
    for (int i = 0; i < kPanelPixels; i += 4) {
        _mm_store_si128(reinterpret_cast<__m128i*>(panel.image + i), fill);
    }
}

void drawLine(PanelPoint a, PanelPoint b) {
    drawPlainLine(panelX(a), panelY(a), panelX(b), panelY(b), {panel.image, kPanelSize});
}

// Each sample rounded to nearest even (the default rounding mode) as a dot. The dot's row
// steps by the frame's pitch per unit of Y, which on this panel is three rows: Y is in
// thirds of rows. For control points in 0..399 the curve keeps every dot inside the
// panel; the range check costs little and keeps a stray point from writing past it.
void plotProfile(const ProfileSamples& samples) {
    for (const Float3& s : samples) {
        const int32_t column = _mm_cvtss_si32(_mm_set_ss(s.x));
        const int32_t row = _mm_cvtss_si32(_mm_set_ss(s.y));
        const int64_t index = int64_t(row) * kFrameWidth + column;
        if (index >= 0 && index < kPanelPixels) panel.image[index] = kDotColour;
    }
}

}  // namespace

const PanelPoint* controlPoints() {
    return panel.control;
}
const PanelPoint* axisPoints() {
    return panel.axis;
}

void setPanelPoint(uint8_t id, PanelPoint point) {
    PanelPoint p = clampedPoint(point, 0, kPanelSize - 1);
    if (id < 4) {
        panel.control[id] = p;
    } else if (id == kAxisMarkerA) {
        panel.axis[0] = p;
    } else if (id == kAxisMarkerB) {
        panel.axis[1] = p;
    }
}

void resetPanel() {
    std::copy_n(kStartControl, 4, panel.control);
    std::copy_n(kStartAxis, 2, panel.axis);
    std::fill_n(panel.image, kPanelPixels, 0u);
}

void resetPanelPoints() {
    resetPanel();
}

std::array<Float3, 4> bezierPoints() {
    // y in thirds of panel rows, divided in double and rounded once.
    std::array<Float3, 4> points;
    for (int i = 0; i < 4; ++i) {
        points[i] = {float(panelX(panel.control[i])), float(panelY(panel.control[i]) / 3.0), 0.0f};
    }
    return points;
}
const uint32_t* sidePanel() {
    return panel.image;
}

void drawMarker(PanelPoint point, uint8_t id) {
    PanelPoint p = clampedPoint(point, kMarkerLo, kMarkerHi);
    int x = panelX(p), y = panelY(p);
    uint32_t colour = uint32_t(id) << 24 | (id < kAxisMarkerA ? kControlColour : kAxisColour);
    for (int row = y - 2; row <= y + 2; ++row) {
        std::fill_n(panel.image + row * kPanelSize + x - 5, 5, colour);
    }
}

void drawSidePanel() {
    fillBackground();
    for (int i = 0; i < 4; ++i) drawMarker(panel.control[i], uint8_t(i));
    drawMarker(panel.axis[0], kAxisMarkerA);
    drawMarker(panel.axis[1], kAxisMarkerB);

    // There is no handle line from P1 to P2.
    drawLine(panel.axis[0], panel.axis[1]);
    drawLine(panel.control[0], panel.control[1]);
    drawLine(panel.control[2], panel.control[3]);

    plotProfile(sampleProfile(bezierPoints()));
}

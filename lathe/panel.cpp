#include "lathe/panel.h"

namespace {
PanelPoint control[4];
PanelPoint axis[2];
Float3 bezier[4];
uint32_t panel[kPanelPixels];
}  // namespace

const PanelPoint* controlPoints() { return control; }
const PanelPoint* axisPoints() { return axis; }
void setPanelPoint(uint8_t, PanelPoint) {}
void resetPanelPoints() {}
const Float3* bezierPoints() { return bezier; }
const uint32_t* sidePanel() { return panel; }
void drawMarker(PanelPoint, uint8_t) {}
void drawSidePanel() {}

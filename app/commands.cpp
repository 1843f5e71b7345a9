#include "app/commands.h"

#include <cmath>

#include "app/grid.h"
#include "app/model_file.h"
#include "app/present.h"
#include "app/settings.h"
#include "lathe/bezier.h"
#include "lathe/lathe.h"
#include "lathe/panel.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"

using platform::Event;
using platform::EventType;
using platform::Key;

namespace {

// Zoom factors, each product rounded to float.
constexpr float kZoomIn = 1.2f;   // 0x3F99999A
constexpr float kZoomOut = 0.8f;  // 0x3F4CCCCD

// A zoom step whose product is no longer a finite normal float is refused: below the
// normals the scale loses precision until F3 cannot lift it again, and infinity cannot be
// scaled back down, so either would be a zoom the user could not undo.
void zoom(float& scale, float factor) {
    const float zoomed = scale * factor;
    if (std::isnormal(zoomed)) scale = zoomed;
}

struct DragState {
    bool active = false;
    uint8_t selectedMarker = 0;
};

struct SeedSource {
    bool fixed = false;
    uint16_t next = 0;
};

DragState drag;
SeedSource seeds;

uint16_t nextLightSeed() {
    if (!seeds.fixed) return timeStampSeed();
    return seeds.next++;  // wraps modulo 65536
}

bool spherical() {
    return viewSettings().sphericalUV != 0;
}

void rebuildLathe() {
    drawSidePanel();
    buildLathe(sampleProfile(bezierPoints()), spherical());
}

// Client coordinates as they reach the panel: the point must stay inside it.
bool insideWindow(const Event& e) {
    return e.x >= 0 && e.y >= 0 && e.x < platform::kWindowWidth && e.y < platform::kWindowHeight;
}

}  // namespace

void useFixedSeeds(uint16_t base) {
    seeds = {true, base};
}

void resetCommandState() {
    drag = {};
    seeds = {};
}

void rebuildObjectSource() {
    switch (viewSettings().objectSource) {
        case ObjectSource::FileModel:
            fillStoreFromModelFile();
            break;  // the kept bytes or lists, not the file
        case ObjectSource::BuiltInShape:
            loadBuiltInShape();
            break;
        case ObjectSource::Tetrahedron:
            loadTetrahedron();
            break;
        case ObjectSource::Lathe:
            rebuildLathe();
            break;
    }
    prepareMesh();
    computeTexCoords(spherical());
}

void handleViewKey(Key key) {
    ViewSettings& s = viewSettings();
    switch (key) {
        case Key::Space:
            s.mode = RenderMode((int(s.mode) + 1) % kRenderModeCount);
            blankStrip();  // the next frame prints the new name
            break;
        case Key::F1:
            s.trail = uint8_t(~s.trail);
            break;
        case Key::F8:
            toggleGrid();
            break;
        case Key::F3:
        case Key::KeypadPlus:
            zoom(s.scale, kZoomIn);
            break;
        case Key::F4:
        case Key::KeypadMinus:
            zoom(s.scale, kZoomOut);
            break;
        default:
            break;
    }
}

void handleSceneKey(Key key) {
    ViewSettings& s = viewSettings();
    switch (key) {
        case Key::Tab:
            drawRandomLights(nextLightSeed());
            normaliseLightDirections();
            buildDiffuseMap();
            buildHighlightMap();
            break;
        case Key::F2:
            s.objectSource = ObjectSource((int(s.objectSource) + 1) % kObjectSourceCount);
            rebuildObjectSource();
            break;
        case Key::F5:
            s.sphericalUV = uint8_t((s.sphericalUV + 1) % 2);
            computeTexCoords(spherical());
            break;
        case Key::F6:
            s.heightFromTexture = uint8_t((s.heightFromTexture + 1) % 2);
            makeHeightMap(s.heightFromTexture != 0);
            break;
        case Key::F7:
            s.wireframeTexture = uint8_t((s.wireframeTexture + 1) % 2);
            if (s.wireframeTexture) {
                makeWireframeTexture();
            } else {
                makeStripeTexture();
            }
            makeHeightMap(s.heightFromTexture != 0);  // a brightness map follows the texture
            break;
        default:
            break;
    }
}

void handleMouse(const Event& e) {
    // The panel's points belong to the lathe: while another source is shown the panel is
    // hidden, so a press or movement there must not rebuild the mesh as a lathe. A release
    // still ends a drag, wherever it comes from.
    const bool latheShown = viewSettings().objectSource == ObjectSource::Lathe;
    switch (e.type) {
        case EventType::ButtonDown: {
            if (!latheShown) return;
            int px = e.x - kPanelLeft, py = e.y - kPanelTop;
            if (px < 0 || py < 0 || px >= kPanelSize || py >= kPanelSize) return;
            uint8_t id = uint8_t(sidePanel()[py * kPanelSize + px] >> 24);
            if (id == kNoMarker) return;
            drag = {true, id};
            return;
        }
        case EventType::MouseMove:
            // A captured pointer can report positions beyond the window; those would put
            // the point outside the panel, so they are ignored like those left or above it.
            if (!latheShown || !drag.active || !insideWindow(e)) return;
            if (e.x < kPanelLeft || e.y < kPanelTop) return;
            setPanelPoint(drag.selectedMarker,
                          packPanelPoint(int16_t(e.x - kPanelLeft), int16_t(e.y - kPanelTop)));
            rebuildLathe();
            return;
        case EventType::ButtonUp:
            drag.active = false;
            return;
        default:
            return;
    }
}

EventResult handleEvent(const Event& e) {
    switch (e.type) {
        case EventType::Close:
            return EventResult::Quit;
        case EventType::KeyDown:
            if (e.key == Key::Escape) return EventResult::Quit;
            if (e.key == Key::Up) return EventResult::Continue;
            handleViewKey(e.key);
            handleSceneKey(e.key);
            return EventResult::Continue;
        case EventType::ButtonDown:
        case EventType::ButtonUp:
        case EventType::MouseMove:
            handleMouse(e);
            return EventResult::Continue;
        case EventType::Drop:
            openDroppedModel(e.path);
            return EventResult::Continue;
        default:
            return EventResult::Continue;
    }
}

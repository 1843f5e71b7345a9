#include "app/commands.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_step.h"
#include "app/grid.h"
#include "app/layout.h"
#include "app/model_file.h"
#include "app/model_folder.h"
#include "app/overlay.h"
#include "app/own_look.h"
#include "app/settings.h"
#include "app/title_notice.h"
#include "app/view.h"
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

// Room for a path in the lines the title shows.
constexpr int kPathCapacity = 4096;

struct CommandState {
    // The panel point being dragged.
    bool dragActive = false;
    uint8_t selectedMarker = 0;
    // With fixed seeds, the seed of the next Tab; else the time-stamp counter's.
    bool fixedSeeds = false;
    uint16_t nextSeed = 0;
};

CommandState commands;

uint16_t nextLightSeed() {
    if (!commands.fixedSeeds) return timeStampSeed();
    return commands.nextSeed++;  // wraps modulo 65536
}

void rebuildLathe(bool spherical) {
    drawSidePanel();
    buildLathe(sampleProfile(bezierPoints()), spherical);
}

// Client coordinates as they reach the panel: the point must stay inside it.
bool insideWindow(const Event& e) {
    return e.x >= 0 && e.y >= 0 && e.x < platform::kWindowWidth && e.y < platform::kWindowHeight;
}

// The mesh for `source`, then prepared with its texture coordinates; with M on, the file
// source in its own look when it has one.
void rebuildObjectSource(ObjectSource source, bool spherical) {
    if (ownLookOn() && source == ObjectSource::FileModel && showOwnLook()) return;
    if (ownLookShown()) sizeStoresForModelFile();  // the look's split mesh is let go
    restoreSettingsTexture();
    switch (source) {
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
            rebuildLathe(spherical);
            break;
    }
    prepareMesh();
    computeTexCoords(spherical);
}

}  // namespace

void useFixedSeeds(uint16_t base) {
    commands.fixedSeeds = true;
    commands.nextSeed = base;
}

void resetCommandState() {
    commands = CommandState{};
}

void handleViewKey(Key key) {
    const ViewSettings& s = viewSettings();
    switch (key) {
        case Key::Space:
            setRenderMode(RenderMode((int(s.frame.mode) + 1) % kRenderModeCount));
            blankStrip();  // the next frame prints the new name
            break;
        case Key::F1:
            setTrail(!s.frame.trail);
            break;
        case Key::F8:
            toggleGrid();
            break;
        case Key::F3:
        case Key::KeypadPlus:
            zoomBy(kZoomIn);
            break;
        case Key::F4:
        case Key::KeypadMinus:
            zoomBy(kZoomOut);
            break;
        case Key::S:
            cycleSpin();
            break;
        case Key::U:
            cycleUpAxis();
            break;
        case Key::R:
            resetView();
            break;
        case Key::V:
            fitView();
            break;
        case Key::I:
            toggleOverlay();
            break;
        default:
            break;
    }
}

void handleSceneKey(Key key) {
    const ViewSettings& s = viewSettings();
    const bool spherical = s.sphericalUV != 0;
    const bool heightFromTexture = s.heightFromTexture != 0;
    switch (key) {
        case Key::Tab:
            forgetNeutralLights();
            drawRandomLights(nextLightSeed());
            normaliseLightDirections();
            buildDiffuseMap();
            buildHighlightMap();
            break;
        case Key::F2: {
            const ObjectSource next = ObjectSource((int(s.objectSource) + 1) % kObjectSourceCount);
            setObjectSource(next);
            rebuildObjectSource(next, spherical);
            break;
        }
        case Key::F5:
            setSphericalUV(!spherical);
            // The look's own coordinates stay; the setting waits for M to go off.
            if (!ownLookShown()) computeTexCoords(!spherical);
            break;
        case Key::F6:
            setHeightFromTexture(!heightFromTexture);
            makeHeightMap(!heightFromTexture);
            break;
        case Key::Left:
        case Key::Right:
            openNeighbourModel(key == Key::Left ? -1 : 1);
            break;
        case Key::M:
            setOwnLook(!ownLookOn());
            if (s.objectSource == ObjectSource::FileModel)
                rebuildObjectSource(s.objectSource, spherical);
            break;
        case Key::L:
            toggleNeutralLights();
            break;
        case Key::F7: {
            const bool wireframe = s.wireframeTexture == 0;
            setWireframeTexture(wireframe);
            if (ownLookShown()) break;  // the look keeps the texture until M goes off
            if (wireframe) {
                makeWireframeTexture();
            } else {
                makeStripeTexture();
            }
            makeHeightMap(heightFromTexture);  // a brightness map follows the texture
            break;
        }
        default:
            break;
    }
}

namespace {

bool overPanel(const Event& e) {
    const int px = e.x - kPanelLeft, py = e.y - kPanelTop;
    return px >= 0 && py >= 0 && px < kPanelSize && py < kPanelSize;
}

// The press on the side panel: the point whose marker is under the pointer is picked up.
// A press on no marker picks nothing and leaves a drag that is going on as it is.
void pressPanel(const Event& e) {
    const uint8_t id =
        uint8_t(sidePanel()[(e.y - kPanelTop) * kPanelSize + (e.x - kPanelLeft)] >> 24);
    if (id == kNoMarker) return;
    commands.dragActive = true;
    commands.selectedMarker = id;
}

void dragPanelPoint(const Event& e) {
    // A captured pointer can report positions beyond the window; those would put the
    // point outside the panel, so they are ignored like those left or above it.
    if (!commands.dragActive || !insideWindow(e)) return;
    if (e.x < kPanelLeft || e.y < kPanelTop) return;
    setPanelPoint(commands.selectedMarker,
                  packPanelPoint(int16_t(e.x - kPanelLeft), int16_t(e.y - kPanelTop)));
    rebuildLathe(viewSettings().sphericalUV != 0);
}

}  // namespace

void handleMouse(const Event& e) {
    // The panel's points belong to the lathe: while another source is shown the panel is
    // hidden, so a press or movement there turns the model like anywhere else instead of
    // rebuilding the mesh as a lathe. A release still ends a drag, wherever it comes from.
    const bool latheShown = viewSettings().objectSource == ObjectSource::Lathe;
    switch (e.type) {
        case EventType::ButtonDown:
            if (e.button == platform::MouseButton::Left && latheShown && overPanel(e)) {
                pressPanel(e);
            } else {
                startViewDrag(e.button, e.x, e.y);
            }
            return;
        case EventType::MouseMove:
            if (latheShown) dragPanelPoint(e);
            moveViewDrag(e.x, e.y);
            return;
        case EventType::ButtonUp:
            if (e.button == platform::MouseButton::Left) commands.dragActive = false;
            endViewDrag(e.button);
            return;
        case EventType::Wheel:
            wheelZoom(e.x, e.y, e.notches);
            return;
        default:
            return;
    }
}

namespace {

// The model just loaded from `path`, shown as the file source with the technique and the
// view as they are.
void showLoadedModel(const char* path) {
    setGridFileName(path);  // the grid's facts tile names the file shown
    setObjectSource(ObjectSource::FileModel);
    rebuildObjectSource(ObjectSource::FileModel, viewSettings().sphericalUV != 0);
    printModelFileWarnings(stderr);
}

void sayInTitle(const char* line) {
    std::fprintf(stderr, "quintarra: %s\n", line);
    showTitleNotice(line, kFailureNoticeMs);
}

}  // namespace

bool openDroppedModel(const char* path) {
    if (path == nullptr) path = "";  // names no file
    ModelLoadFailure why;
    const ModelFileStatus status = loadAnotherModelFile(path, &why);
    if (status != ModelFileStatus::Ok) {
        noticeLoadFailure(path, status, why);
        return false;
    }
    showLoadedModel(path);
    setTitleSubject("");  // a file from anywhere: no place in a folder to tell
    return true;
}

void openNeighbourModel(int step) {
    namespace fs = std::filesystem;
    const fs::path shown = modelFilePath();
    if (shown.empty()) {
        sayInTitle("no model file is shown, so there is no folder to step through");
        return;
    }
    const fs::path folder = shown.parent_path();
    const std::vector<std::string> names = modelFilesIn(folder.string());
    if (names.empty()) {
        char line[kPathCapacity + 64];
        std::snprintf(line, sizeof line, "no model files in %s",
                      folder.empty() ? "." : folder.c_str());
        sayInTitle(line);
        return;
    }
    for (int i : stepOrder(names, shown.filename().string(), step)) {
        const std::string path = (folder / names[std::size_t(i)]).string();
        ModelLoadFailure why;
        const ModelFileStatus status = loadAnotherModelFile(path.c_str(), &why);
        if (status != ModelFileStatus::Ok) {
            noticeLoadFailure(path.c_str(), status, why);  // skipped
            continue;
        }
        showLoadedModel(path.c_str());
        char subject[kPathCapacity + 32];
        std::snprintf(subject, sizeof subject, "%s (%d/%d)", names[std::size_t(i)].c_str(), i + 1,
                      int(names.size()));
        setTitleSubject(subject);
        return;
    }
}

void reloadShownModel() {
    const std::string path = modelFilePath();
    if (path.empty()) return;
    ModelLoadFailure why;
    const ModelFileStatus status = loadAnotherModelFile(path.c_str(), &why);
    if (status != ModelFileStatus::Ok) {
        // The model read before stays: a file caught half written shows again once whole.
        noticeLoadFailure(path.c_str(), status, why);
        return;
    }
    // The source shown stays; the file source holds the new model either way.
    const ObjectSource source = viewSettings().objectSource;
    if (source == ObjectSource::FileModel) {
        rebuildObjectSource(source, viewSettings().sphericalUV != 0);
        printModelFileWarnings(stderr);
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
        case EventType::Wheel:
            handleMouse(e);
            return EventResult::Continue;
        case EventType::Drop:
            openDroppedModel(e.path);
            return EventResult::Continue;
        default:
            return EventResult::Continue;
    }
}

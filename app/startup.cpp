/*
 * Prepares the scene step by step while timing each step, restores the program's start state, and
 * draws single frames. The steps and the frames share the record behind viewSettings, so
 * prepareScene has to run before the first frameStep to give the scale a usable value.
 */
#include "app/startup.h"

#include <chrono>
#include <cstdio>

#include "app/commands.h"
#include "app/grid.h"
#include "app/model_file.h"
#include "app/present.h"
#include "app/settings.h"
#include "lathe/panel.h"
#include "pipeline/frame.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"

namespace {

StartupTimings timings;

using Clock = std::chrono::steady_clock;

// Also moves start to now, so successive calls time successive steps without gaps.
double millisecondsSince(Clock::time_point& start) {
    Clock::time_point now = Clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

}  // namespace

void prepareScene() {
    ViewSettings& s = viewSettings();
    s.scale = kStartScale;

    Clock::time_point t = Clock::now();
    fillStoreFromModelFile();
    timings.parseMs = millisecondsSince(t);
    printModelFileWarnings(stderr);
    // Restarted so that printing the warnings does not count towards prepareMs.
    t = Clock::now();
    prepareMesh();
    timings.prepareMs = millisecondsSince(t);
    normaliseLightDirections();
    buildHighlightMap();
    buildDiffuseMap();
    timings.mapsMs = millisecondsSince(t);
    // Nothing has seeded the generator yet, so this map is the same in every run.
    makeHeightMap(s.heightFromTexture != 0);
    timings.heightMs = millisecondsSince(t);
    computeTexCoords(s.sphericalUV != 0);
    timings.uvMs = millisecondsSince(t);
    makeStripeTexture();
    timings.textureMs = millisecondsSince(t);
}

const StartupTimings& startupTimings() {
    return timings;
}

void resetProgramState() {
    resetViewSettings();
    resetCommandState();
    resetGrid();
    resetModelFile();
    resetLights();
    resetPanelPoints();
    // Puts the generator back, so that the next prepareScene draws the same height map again.
    setRandomState(0);
}

void frameStep() {
    ViewSettings& s = viewSettings();
    if (gridShown()) {
        renderGrid(s);
    } else {
        renderFrame(frameParamsFrom(s));
    }
    // Advanced after rendering, so the first frame is drawn with 0; 255 wraps back to 0.
    s.frameCounter = (s.frameCounter + 1) % 256;
    presentCurrent();
}

#include "app/startup.h"

#include <cstdio>

#include "app/model_file.h"
#include "app/settings.h"
#include "app/stopwatch.h"
#include "app/view.h"
#include "pipeline/frame.h"
#include "scene/prepare.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/texture.h"

namespace {

StartupTimings timings;

}  // namespace

void prepareScene() {
    setScale(kStartScale);
    const ViewSettings& s = viewSettings();

    Stopwatch step;
    fillStoreFromModelFile();
    timings.parseMs = step.lapMs();
    printModelFileWarnings(stderr);
    step.restart();
    prepareMesh();
    timings.prepareMs = step.lapMs();
    normaliseLightDirections();
    buildHighlightMap();
    buildDiffuseMap();
    timings.mapsMs = step.lapMs();
    // Nothing has seeded the generator yet, so this map is the same in every run.
    makeHeightMap(s.heightFromTexture != 0);
    timings.heightMs = step.lapMs();
    computeTexCoords(s.sphericalUV != 0);
    timings.uvMs = step.lapMs();
    makeStripeTexture();
    timings.textureMs = step.lapMs();
    if (s.fitAtStart) fitView();
}

const StartupTimings& startupTimings() {
    return timings;
}

void resetStartupTimings() {
    timings = {};
}

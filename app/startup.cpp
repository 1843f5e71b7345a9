/*
 * Brings the program from a command line to a scene ready for its first frame. The model must be
 * loaded and the view options applied before prepareScene, which fills the store, prepares the
 * mesh and builds the maps and textures from them. startHeadless and prepareScriptedScene chain
 * these steps for runs without a visible window.
 */
#include "app/startup.h"

#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/grid.h"
#include "app/interrupt.h"
#include "app/model_file.h"
#include "app/own_look.h"
#include "app/settings.h"
#include "app/stopwatch.h"
#include "app/title_notice.h"
#include "app/view.h"
#include "pipeline/frame.h"
#include "platform/platform.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/texture.h"

namespace {

StartupTimings timings;

}  // namespace

void prepareScene() {
    setScale(kStartScale);
    // A live reference to the record, not a copy.
    const ViewSettings& s = viewSettings();

    Stopwatch step;
    fillStoreFromModelFile();
    timings.parseMs = step.lapMs();
    printModelFileWarnings(stderr);
    // Leaves the printing of warnings out of the mesh's time.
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
    // Comes after the stripe texture and the plain coordinates, since the model's look takes the
    // place of both. Neither this nor the fit below is counted in the timings.
    if (ownLookOn() && s.objectSource == ObjectSource::FileModel) showOwnLook();
    // Last, because it needs the prepared mesh and replaces the start scale set above.
    if (s.fitAtStart) fitView();
}

const StartupTimings& startupTimings() {
    return timings;
}

void resetStartupTimings() {
    timings = {};
}

bool openWindowOrSay(bool headless) {
    char error[512] = "";
    if (platform::openWindow(kWindowTitle, headless, error, sizeof error)) return true;
    std::fprintf(stderr, "quintarra: %s\n", error);
    return false;
}

ModelFileOptions modelFileOptions(const CommandLine& commandLine) {
    // A preview shows the whole model unless told to fit it.
    const bool thumbnail = commandLine.mode == RunMode::Thumbnail;
    // A thumbnail without --fit gives fit false and full true; with --fit, full is true only if
    // --full was given too.
    return {commandLine.fit, commandLine.full || (thumbnail && !commandLine.fit)};
}

bool readModelOrSay(const CommandLine& commandLine) {
    ModelLoadFailure why;
    const ModelFileStatus status =
        loadModelFile(commandLine.model, modelFileOptions(commandLine), &why);
    if (status == ModelFileStatus::Ok) return true;
    LoadFailureText text;
    describeLoadFailure(commandLine.model, status, why, text);
    printLoadFailure(text, stderr);
    return false;
}

bool startHeadless(const CommandLine& commandLine) {
    // Interrupts are watched before the slow work, so one that arrives during loading can be
    // noticed by the later interrupted() checks.
    watchInterrupts();
    if (!openWindowOrSay(true)) return false;
    // Without a model the file source is empty, as for a file that holds no object.
    if (commandLine.model && !readModelOrSay(commandLine)) {
        // The window is already open here and has to be closed, as the caller just returns on
        // failure.
        platform::closeWindow();
        return false;
    }
    if (commandLine.model) setGridFileName(commandLine.model);
    return true;
}

void applyViewOptions(const CommandLine& commandLine) {
    // A negative technique means none was asked for, and the mode stays as it is.
    if (commandLine.technique >= 0) setRenderMode(RenderMode(commandLine.technique));
    setSpin(commandLine.spin);
    setUpAxis(commandLine.up);
    setFitAtStart(commandLine.fitView);
    setOwnLook(commandLine.materials);
}

void prepareScriptedScene(const CommandLine& commandLine) {
    applyViewOptions(commandLine);
    prepareScene();
    // Taken after prepareScene, so the first height map does not depend on the seed, while the
    // scripted events do run with it.
    if (commandLine.seed >= 0) useFixedSeeds(uint16_t(commandLine.seed));
    showGrid(commandLine.grid);
    // An interrupt ends the script between two events. The result of handleEvent is not looked at,
    // so a quit event does not stop the ones after it.
    for (int i = 0; i < commandLine.eventCount && !interrupted(); ++i) {
        handleEvent(commandLine.events[i]);
    }
}

/*
 * Returns the process to its start state by calling the modules' own resets, those of app/ first,
 * then the reader, mesh, shading, panel and frame stores. It holds no state itself.
 */
#include "app/reset.h"

#include "app/commands.h"
#include "app/file_watch.h"
#include "app/grid.h"
#include "app/interrupt.h"
#include "app/model_file.h"
#include "app/overlay.h"
#include "app/own_look.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/title_notice.h"
#include "app/view.h"
#include "lathe/panel.h"
#include "pipeline/frame.h"
#include "scene/mesh.h"
#include "scene/reader.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"

// The settings come back with scale 0, so prepareScene has to run again before frames have their
// start zoom.
void reset() {
    resetViewSettings();
    resetCommandState();
    resetViewDrags();
    resetOverlay();
    resetOwnLook();
    stopWatching();
    resetGrid();
    resetModelFile();
    resetStartupTimings();
    resetInterrupts();
    resetTitleNotice();

    // The trail, the profile's sampling and the lathe keep nothing of their own.
    resetReader();
    resetMesh();
    resetRandom();
    resetLights();
    resetLightMaps();
    resetTextures();
    resetPanel();
    resetFrameStores();
}

// The one reset against the application's own state: what an earlier test or run in the same
// process changed of the settings, the grid, the commands, the file source, the start-up's
// timings and the signal handling is gone. The core's stores are checked in
// core_state_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include "app/commands.h"
#include "app/file_watch.h"
#include "app/grid.h"
#include "app/interrupt.h"
#include "app/layout.h"
#include "app/model_file.h"
#include "app/overlay.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "lathe/panel.h"
#include "scene/mesh.h"

using platform::EventType;
using platform::Key;

namespace {

void press(Key k) {
    handleEvent({EventType::KeyDown, k, 0, 0});
}

void pressF2Until(ObjectSource source) {
    for (int i = 0; i < kObjectSourceCount && viewSettings().objectSource != source; ++i)
        press(Key::F2);
}

// Where control point 3's marker is drawn, in client coordinates.
platform::Event onPoint3(EventType type) {
    const PanelPoint p = controlPoints()[3];
    return {type, Key::Other, kPanelLeft + panelX(p) - 3, kPanelTop + panelY(p)};
}

bool defaultAction(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler == SIG_DFL;
}

}  // namespace

TEST(Reset, BringsEveryApplicationModuleBackToItsStart) {
    reset();
    // Everything changed the way the program changes it: a model loaded and shown, the
    // grid on and drawn, every key's setting, a drag begun on the lathe, the handlers in.
    const char* model = QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds";
    ASSERT_EQ(loadModelFile(model, {true}), ModelFileStatus::Ok);
    prepareScene();
    ASSERT_GT(mesh().faceCount, 0);
    setGridFileName(model);
    press(Key::F8);
    renderGrid(viewSettings());
    for (Key k : {Key::Space, Key::F1, Key::F3, Key::F5, Key::F6, Key::F7}) press(k);
    pressF2Until(ObjectSource::Lathe);
    handleEvent(onPoint3(EventType::ButtonDown));
    watchInterrupts();
    // The view's own: a turn begun and going on, a pan, the spin, the up axis, the fitted
    // start, the overlay, a watch.
    handleEvent({EventType::ButtonDown, Key::Other, 300, 300});
    handleEvent({EventType::MouseMove, Key::Other, 320, 310});
    platform::Event pan{EventType::ButtonDown, Key::Other, 300, 300};
    pan.button = platform::MouseButton::Right;
    handleEvent(pan);
    handleEvent({EventType::MouseMove, Key::Other, 330, 340});
    for (Key k : {Key::S, Key::U, Key::I}) press(k);
    setFitAtStart(true);
    ASSERT_TRUE(watchModelFile(model));

    reset();
    const ViewSettings& s = viewSettings();
    const ViewSettings start;
    EXPECT_EQ(s.frame.mode, start.frame.mode);
    EXPECT_EQ(s.frame.trail, start.frame.trail);
    EXPECT_EQ(s.frame.scale, start.frame.scale);
    EXPECT_EQ(s.objectSource, start.objectSource);
    EXPECT_EQ(s.sphericalUV + s.heightFromTexture + s.wireframeTexture, 0);
    EXPECT_TRUE(isCounterTurnOnly(s.frame.view));
    EXPECT_EQ(s.panX, 0.0);
    EXPECT_EQ(s.panY, 0.0);
    EXPECT_EQ(s.frame.centreX, start.frame.centreX);
    EXPECT_EQ(s.frame.centreY, start.frame.centreY);
    EXPECT_FALSE(s.fitAtStart);
    EXPECT_FALSE(overlayShown());
    EXPECT_STREQ(modelFilePath(), "");
    EXPECT_FALSE(watchedFileSettled(1u << 30));
    EXPECT_FALSE(gridShown());
    EXPECT_STREQ(gridObjectName(ObjectSource::FileModel), "no model file");
    const uint32_t* tiles = gridImage();
    EXPECT_TRUE(
        std::all_of(tiles, tiles + kFrameWidth * kGridHeight, [](uint32_t p) { return p == 0; }));
    const StartupTimings& t = startupTimings();
    EXPECT_EQ(t.parseMs + t.prepareMs + t.mapsMs + t.heightMs + t.uvMs + t.textureMs, 0.0);
    const ModelLoadTimings& load = modelLoadTimings();
    EXPECT_EQ(load.readMs + load.importMs + load.weldMs + load.fitMs, 0.0);
    EXPECT_TRUE(defaultAction(SIGINT) && defaultAction(SIGTERM));
    EXPECT_FALSE(interrupted());

    // No file source is kept: the file source fills an empty mesh.
    prepareScene();
    EXPECT_EQ(mesh().faceCount, 0);
    // No drag goes on: back on the lathe a movement over the panel moves no point.
    pressF2Until(ObjectSource::Lathe);
    const std::vector<PanelPoint> before(controlPoints(), controlPoints() + 4);
    handleEvent({EventType::MouseMove, Key::Other, kPanelLeft + 200, kPanelTop + 300});
    EXPECT_EQ(std::vector<PanelPoint>(controlPoints(), controlPoints() + 4), before);
    // Nor does a turn or a pan: movements with no button held leave the view.
    handleEvent({EventType::MouseMove, Key::Other, 100, 100});
    EXPECT_TRUE(isCounterTurnOnly(viewSettings().frame.view));
    EXPECT_EQ(viewSettings().frame.centreX, 600);
    reset();
}

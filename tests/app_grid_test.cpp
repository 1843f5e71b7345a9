// The grid view, read back from its tile store and from the headless window.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/commands.h"
#include "app/frame_step.h"
#include "app/grid.h"
#include "app/layout.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "export/area_scale.h"
#include "lathe/panel.h"
#include "pipeline/frame_testing.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "scene/reader.h"
#include "tools/scene_fixture.h"

using platform::EventType;
using platform::Key;

namespace {

constexpr uint32_t kRgb = 0x00FFFFFF;
constexpr int kOutline = 3;

void press(Key k) {
    handleEvent({EventType::KeyDown, k, 0, 0});
}

uint32_t windowPixel(int x, int y) {
    return platform::windowImage()[y * platform::kWindowWidth + x] & kRgb;
}

// A fresh headless window and program state with the bundled torus knot.
void startProgram() {
    char error[256];
    ASSERT_TRUE(platform::openWindow("Quintarra SSE2", true, error, sizeof error)) << error;
    reset();
    ASSERT_EQ(readModelFile(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds"), ReadStatus::Ok);
    prepareScene();
}

class Grid : public ::testing::Test {
   protected:
    void SetUp() override { startProgram(); }
    void TearDown() override { platform::closeWindow(); }
};

// What a technique alone draws at `counter` without the trail, scaled to w x h.
std::vector<uint32_t> scaledFrame(RenderMode mode, uint32_t counter, int w, int h) {
    FrameParams p = viewSettings().frame;
    p.mode = mode;
    p.trail = false;
    p.frameCounter = counter;
    renderFrame(p);
    std::vector<uint32_t> tile(std::size_t(w) * h);
    areaScale(frameBuffer(), kFrameWidth, kFrameHeight, kFrameWidth, tile.data(), w, h, w);
    return tile;
}

// Every technique's tile in the store is its frame scaled, and so is the window's tile
// between the label above and the outline around.
void expectTilesAreScaledFrames(uint32_t counter) {
    const int labelBottom = 4 + platform::textCellHeight();
    for (int m = 0; m < kRenderModeCount; ++m) {
        const platform::Rect r =
            gridTileRect(kRenderModes[m].gridTile, viewSettings().objectSource);
        const std::vector<uint32_t> tile = scaledFrame(RenderMode(m), counter, r.w, r.h);
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                const uint32_t want = tile[std::size_t(y) * r.w + x];
                ASSERT_EQ(gridImage()[(r.y - kGridTop + y) * kFrameWidth + r.x + x], want)
                    << "mode " << m << " at " << x << ", " << y;
                if (y < labelBottom || y >= r.h - kOutline || x < kOutline || x >= r.w - kOutline)
                    continue;
                ASSERT_EQ(windowPixel(r.x + x, r.y + y), want) << "mode " << m;
            }
        }
    }
}

bool outlined(int tile) {
    const platform::Rect r = gridTileRect(tile, viewSettings().objectSource);
    return windowPixel(r.x + 1, r.y + r.h / 2) == kGridOutlineColour &&
           windowPixel(r.x + r.w - 2, r.y + r.h / 2) == kGridOutlineColour &&
           windowPixel(r.x + r.w / 2, r.y + 1) == kGridOutlineColour &&
           windowPixel(r.x + r.w / 2, r.y + r.h - 2) == kGridOutlineColour;
}

}  // namespace

TEST_F(Grid, EachTileIsItsTechniquesOwnFrameScaledWithoutTheTrail) {
    press(Key::F1);  // the trail belongs to the single view only
    press(Key::F8);
    for (int i = 0; i < 3; ++i) press(Key::Space);
    frameStep();
    frameStep();
    ASSERT_EQ(viewSettings().frame.frameCounter, 2u);
    // The current technique is drawn last, so its frame is what the buffers hold.
    const uint64_t left = frameChecksum();
    scaledFrame(viewSettings().frame.mode, 1, 1, 1);
    EXPECT_EQ(frameChecksum(), left);
    expectTilesAreScaledFrames(1);
}

TEST_F(Grid, BesideTheLathePanelTheTilesAreNarrower) {
    for (int i = 0; i < 3; ++i) press(Key::F2);
    ASSERT_EQ(viewSettings().objectSource, ObjectSource::Lathe);
    for (int i = 0; i < 3; ++i) press(Key::F3);  // drawn up to the frame's edges
    press(Key::F8);
    frameStep();
    const platform::Rect keys = gridTileRect(kKeysTile, ObjectSource::Lathe);
    EXPECT_EQ(keys.x + keys.w, 800);
    expectTilesAreScaledFrames(0);
    for (int y = 0; y < kPanelSize; y += 7) {
        for (int x = 0; x < kPanelSize; x += 5)
            ASSERT_EQ(windowPixel(800 + x, 305 + y), sidePanel()[y * kPanelSize + x] & kRgb);
    }
}

TEST_F(Grid, TheOutlineFollowsSpace) {
    press(Key::F8);
    frameStep();
    for (int step = 0; step < kRenderModeCount + 1; ++step) {
        presentCurrent(viewSettings());
        const RenderMode mode = viewSettings().frame.mode;
        const int current = renderModeInfo(mode).gridTile;
        for (int t = 0; t < kGridTiles; ++t)
            ASSERT_EQ(outlined(t), t == current) << "tile " << t << " with mode " << int(mode);
        press(Key::Space);
    }
}

TEST(GridToggle, TheSingleViewComesBackBitForBit) {
    // Each run: fresh program, then its steps; all must leave the same window image.
    const std::vector<std::function<void()>> runs = {
        [] {
            for (int i = 0; i < 3; ++i) frameStep();
        },
        [] {
            press(Key::F8);
            press(Key::F8);
            for (int i = 0; i < 3; ++i) frameStep();
        },
        [] {
            press(Key::F8);
            frameStep();
            frameStep();
            press(Key::F8);
            frameStep();
        },
    };
    std::vector<uint32_t> today;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        startProgram();
        runs[run]();
        const uint32_t* image = platform::windowImage();
        std::vector<uint32_t> shown(image,
                                    image + platform::kWindowWidth * platform::kWindowHeight);
        platform::closeWindow();
        if (run == 0) {
            today = shown;
        } else {
            EXPECT_TRUE(shown == today) << "run " << run;
        }
    }
}

TEST(GridThreads, TheGridOfSevenThreadsIsTheGridOfOne) {
    // reset() in startProgram leaves one thread; the second run asks for seven after it.
    std::vector<uint32_t> images[2];
    for (int run = 0; run < 2; ++run) {
        startProgram();
        if (run == 1) {
            ASSERT_TRUE(setFrameThreads(7));
        }
        press(Key::F8);
        press(Key::Space);
        frameStep();
        frameStep();
        const uint32_t* image = platform::windowImage();
        images[run].assign(image, image + platform::kWindowWidth * platform::kWindowHeight);
        platform::closeWindow();
    }
    setFrameThreads(1);
    EXPECT_TRUE(images[1] == images[0]);
}

TEST(GridThreads, EveryTileAndTheCurrentFrameAreTheOneThreadFramesAtEveryThreadCount) {
    // Drawn side by side, each technique's frame goes band by band through a few rows of
    // its own: the scenes put its rows at the frame's edges, past them, in a few rows
    // only and nowhere, beside the lathe's narrower tiles and from the model store.
    const std::vector<std::pair<const char*, std::function<void()>>> scenes = {
        {"torus knot", [] {}},
        {"past every edge", [] { setScale(40000.0f); }},
        {"a few rows at the top",
         [] {
             setScale(30.0f);
             setPan(-500.0, -330.0);
         }},
        {"off the frame", [] { setPan(0.0, 2000.0); }},
        {"lathe",
         [] {
             for (int i = 0; i < 3; ++i) press(Key::F2);
             for (int i = 0; i < 3; ++i) press(Key::F3);
         }},
        {"model store",
         [] { ASSERT_TRUE(fixture::loadWholeScene(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds")); }},
    };
    for (const int threads : {2, 7, 16}) {
        for (const auto& [name, scene] : scenes) {
            SCOPED_TRACE(testing::Message() << name << ", " << threads << " threads");
            startProgram();
            ASSERT_TRUE(setFrameThreads(threads));
            scene();
            press(Key::F8);
            press(Key::Space);
            frameStep();
            frameStep();
            const uint64_t left = frameChecksum();
            scaledFrame(viewSettings().frame.mode, 1, 1, 1);
            EXPECT_EQ(frameChecksum(), left);
            expectTilesAreScaledFrames(1);
            platform::closeWindow();
        }
    }
    setFrameThreads(1);
    resetMesh();  // the Mesh shown again, as the other tests expect
}

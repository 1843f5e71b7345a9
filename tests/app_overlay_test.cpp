// I: the overlay of facts, drawn into the window image and never into the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "app/frame_step.h"
#include "app/model_file.h"
#include "app/overlay.h"
#include "app/reset.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "raster/raster.h"

using platform::EventType;
using platform::Key;

namespace {

void press(Key k) {
    handleEvent({EventType::KeyDown, k, 0, 0});
}

// overlayText fills fixed rows of characters and returns how many it used; the range constructor
// turns just those rows into strings, so unused rows are never read.
std::vector<std::string> text() {
    char lines[kOverlayLines][kOverlayLineLength];
    const int n = overlayText(viewSettings(), lines);
    return {lines, lines + n};
}

class Overlay : public ::testing::Test {
   protected:
    // The window has to be open before frameStep can fill its image, and the model has to be
    // loaded before prepareScene. The reset on both sides keeps key presses and settings from
    // leaking between tests.
    void SetUp() override {
        reset();
        char error[256] = "";
        ASSERT_TRUE(platform::openWindow("Quintarra SSE2", true, error, sizeof error)) << error;
        ASSERT_EQ(loadModelFile(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds", {}), ModelFileStatus::Ok);
        prepareScene();
    }
    void TearDown() override {
        platform::closeWindow();
        reset();
    }
};

}  // namespace

TEST_F(Overlay, DrawsOverTheWindowImageOnlyAndGoesWithTheNextFrame) {
    setSpin(Spin::Still);  // the same frame every time
    frameStep();
    const std::vector<uint32_t> frame(frameBuffer(), frameBuffer() + kFramePixels);
    // This pointer is read again after later frames, so the test relies on the window image
    // staying at the same address; plain is a copy for that reason.
    const uint32_t* window = platform::windowImage();
    const std::vector<uint32_t> plain(window,
                                      window + platform::kWindowWidth * platform::kWindowHeight);

    press(Key::I);
    frameStep();
    EXPECT_EQ(std::vector<uint32_t>(frameBuffer(), frameBuffer() + kFramePixels), frame);
    int changed = 0, outside = 0;
    const int bottom = kOverlayY + kOverlayLines * platform::textCellHeight();
    for (int y = 0; y < platform::kWindowHeight; ++y) {
        for (int x = 0; x < platform::kWindowWidth; ++x) {
            const int i = y * platform::kWindowWidth + x;
            if (window[i] == plain[i]) continue;
            ++changed;
            // Counts changed pixels above, below or left of the text block. The right edge is not
            // checked, since line lengths vary.
            outside += y < kOverlayY || y >= bottom || x < kOverlayX;
        }
    }
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(outside, 0);

    press(Key::I);
    frameStep();
    EXPECT_EQ(std::vector<uint32_t>(window, window + plain.size()), plain);
}

TEST_F(Overlay, SaysWhatIsShownAndHowItIsSeen) {
    std::vector<std::string> lines = text();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "torus_knot.3ds  3DS");
    EXPECT_EQ(lines[1].rfind("vertices ", 0), 0u);
    EXPECT_NE(lines[1].find(" stored, "), std::string::npos);
    EXPECT_EQ(lines[3], "technique 11 Textured Line - Env. Mapping");
    EXPECT_EQ(lines[4], "frame (measuring)");
    EXPECT_EQ(lines[5], "spin tumble  up -Z  zoom 1 (scale 337)");

    // Each key moves one setting on from the values checked above: S tumble to turntable, U -Z to
    // +X, F3 zoom 1 to 1.2 (337 * 1.2 = 404.4), Space technique 11 to 12.
    press(Key::S);
    press(Key::U);
    press(Key::F3);
    press(Key::Space);
    lines = text();
    EXPECT_EQ(lines[3], "technique 12 Textured Line");
    EXPECT_EQ(lines[5], "spin turntable  up +X  zoom 1.2 (scale 404.4)");
    press(Key::F2);
    lines = text();
    EXPECT_EQ(lines[0], "built-in shape");
    EXPECT_EQ(lines[1], "vertices 76");
    EXPECT_EQ(lines[2], "faces    108");
}

TEST_F(Overlay, FrameTimesAreMeansOverHalfASecond) {
    // A frame every 10 ms, each drawn in 2 ms, then every 20 ms drawn in 5.
    double now = 1000.0;
    noteFrameTimes(2.0, now);
    // The first call came at 1000 ms, so 49 more reach 1490: 490 ms, still short of the half
    // second.
    for (int i = 0; i < 49; ++i) noteFrameTimes(2.0, now += 10.0);
    EXPECT_EQ(text()[4], "frame (measuring)");
    noteFrameTimes(2.0, now += 10.0);
    EXPECT_EQ(text()[4], "frame 2.00 ms drawn, 100.0 frames per second");
    // 25 frames of 20 ms fill the next 500 ms, giving 50 per second. A mean of exactly 5.00 shows
    // that the earlier 2 ms frames no longer count.
    for (int i = 0; i < 25; ++i) noteFrameTimes(5.0, now += 20.0);
    EXPECT_EQ(text()[4], "frame 5.00 ms drawn, 50.0 frames per second");
}

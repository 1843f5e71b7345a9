// The window image after a frame, read back through the headless window.
#include <gtest/gtest.h>

#include <vector>

#include "app/commands.h"
#include "app/frame_step.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/testing.h"
#include "lathe/panel.h"
#include "pipeline/frame.h"
#include "platform/platform.h"
#include "raster/raster.h"

namespace {

constexpr uint32_t kRgb = 0x00FFFFFF;

class Presentation : public ::testing::Test {
   protected:
    void SetUp() override {
        char error[256];
        ASSERT_TRUE(platform::openWindow("Quintarra SSE2", true, error, sizeof error)) << error;
        reset();
        prepareScene();
    }
    void TearDown() override { platform::closeWindow(); }

    static uint32_t windowPixel(int x, int y) {
        return platform::windowImage()[y * platform::kWindowWidth + x] & kRgb;
    }
};

// A frame whose every row carries its own index, so the stretch can be read back.
void paintRowNumbers() {
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x)
            frameBuffer()[y * kFrameWidth + x] = uint32_t(y * 16 + x % 7);
    }
}

}  // namespace

TEST_F(Presentation, FrameRowsAreStretchedFromRow30AndTheStripIsLeftAlone) {
    uint32_t background = windowPixel(600, 5);
    paintRowNumbers();
    presentFrame(viewSettings().frame.mode);
    for (int r = 0; r < platform::kWindowHeight - 30; ++r) {
        int sourceRow = r * kFrameHeight / platform::kWindowHeight;
        ASSERT_EQ(windowPixel(599, 30 + r), uint32_t(sourceRow * 16 + 599 % 7)) << "row " << r;
    }
    // Right of the name the strip still shows the background.
    for (int y = 0; y < 30; ++y) EXPECT_EQ(windowPixel(1100, y), background);
}

TEST_F(Presentation, TheNameIsPrintedInWhiteCellsAndSpaceBlackensTheStrip) {
    presentFrame(viewSettings().frame.mode);
    int white = 0, black = 0;
    for (int y = 10; y < 26; ++y) {
        for (int x = 10; x < 200; ++x) {
            uint32_t p = windowPixel(x, y);
            white += p == kRgb;
            black += p == 0;
        }
    }
    EXPECT_GT(white, 1000);  // opaque white cells
    EXPECT_GT(black, 50);    // and black letters in them

    handleEvent({platform::EventType::KeyDown, platform::Key::Space, 0, 0});
    for (int x = 0; x < kFrameWidth; x += 37) {
        EXPECT_EQ(windowPixel(x, 0), 0u);
        EXPECT_EQ(windowPixel(x, 29), 0u);
    }
}

TEST_F(Presentation, TheLatheViewSqueezesTheFrameAndShowsThePanel) {
    for (int i = 0; i < 3; ++i)
        handleEvent({platform::EventType::KeyDown, platform::Key::F2, 0, 0});
    ASSERT_EQ(viewSettings().objectSource, ObjectSource::Lathe);
    paintRowNumbers();
    uint32_t untouched = windowPixel(1000, 100);
    presentLathe(viewSettings().frame.mode);
    EXPECT_EQ(windowPixel(1000, 100), untouched);  // x 800..1199, y 30..304 keeps its pixels
    for (int y = 0; y < kPanelSize; y += 13) {
        for (int x = 0; x < kPanelSize; x += 11) {
            ASSERT_EQ(windowPixel(800 + x, 305 + y), sidePanel()[y * kPanelSize + x] & kRgb);
        }
    }
    // Column 799 of the window shows frame column 799 * 1200 / 800.
    EXPECT_EQ(windowPixel(799, 30), uint32_t(0 * 16 + (799 * 1200 / 800) % 7));
}

// The frame's copy into the window, done in parts on the frame's threads, leaves the window
// the one-thread copy leaves, in the single view and squeezed beside the side panel.
TEST_F(Presentation, EveryThreadCountCopiesTheSameWindow) {
    for (int i = 0; i < kFramePixels; ++i) frameBuffer()[i] = uint32_t(i) * 2654435761u;
    constexpr int kPixels = platform::kWindowWidth * platform::kWindowHeight;
    auto windowAfter = [](void (*present)(RenderMode)) {
        platform::blitScaled(&kRgb, 1, {0, 0, 1, 1},
                             {0, 0, platform::kWindowWidth, platform::kWindowHeight});
        present(viewSettings().frame.mode);
        return std::vector<uint32_t>(platform::windowImage(), platform::windowImage() + kPixels);
    };
    struct Threads {
        int started, inUse;
    };
    for (void (*present)(RenderMode) : {presentFrame, presentLathe}) {
        ASSERT_TRUE(setFrameThreads(1));
        const std::vector<uint32_t> oneThread = windowAfter(present);
        for (const Threads t : {Threads{4, 4}, Threads{15, 15}, Threads{15, 2}}) {
            ASSERT_TRUE(setFrameThreads(t.started));
            useFrameThreads(t.inUse);
            const std::vector<uint32_t> image = windowAfter(present);
            int differ = 0;
            for (int i = 0; i < kPixels; ++i) differ += image[i] != oneThread[i];
            EXPECT_EQ(differ, 0) << t.started << " threads, " << t.inUse << " in use";
        }
    }
    setFrameThreads(1);
}

// Frames drawn by several threads in bands of rows against the frames of one thread, to
// the bit (pixels and depths): every mode, cleared and faded by the trail, at zooms up to
// past 16-bit screen space, from either store; bands of one row each, faces across every
// band, and frames with no face at all.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "frame_spanning_faces.h"
#include "pipeline/frame_testing.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/texcoords.h"
#include "tools/scene_fixture.h"

namespace {

struct Threading {
    int threads, bands;  // bands 0: as the thread count gives
    int inUse = 0;       // 0: all of them
};

// 675 bands of one row each, fewer threads than bands, bands on one thread, and fewer
// threads in use than started (those still awake from the job before join in). Under
// ThreadSanitizer, which runs these some fifty times slower, the threaded ones at one zoom.
#if defined(__SANITIZE_THREAD__)
constexpr Threading kThreadings[] = {{3, 0}, {15, 0}, {3, 675}, {15, 0, 4}};
constexpr float kScales[] = {1500.0f};
#else
constexpr Threading kThreadings[] = {{2, 0},   {3, 0},  {7, 0},     {15, 0},
                                     {3, 675}, {1, 13}, {15, 0, 4}, {15, 0, 1}};
constexpr float kScales[] = {kStartScale, 1500.0f, 40000.0f};
#endif

// Back to one thread and one band whatever a test leaves.
struct OneThreadAfter {
    ~OneThreadAfter() {
        setFrameBandCount(0);
        setFrameThreads(1);
    }
};

// The checksums of every mode's frames at three zooms, each a cleared frame and then one
// faded from it by the trail.
std::vector<uint64_t> frameSums() {
    std::vector<uint64_t> sums;
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        for (float scale : kScales) {
            FrameParams params;
            params.mode = RenderMode(mode);
            params.scale = scale;
            params.tilt = Tilt::Tumbling;
            for (uint32_t frame : {24u, 25u}) {
                params.frameCounter = frame;
                params.trail = frame == 25;
                renderFrame(params);
                sums.push_back(frameChecksum());
            }
        }
    }
    return sums;
}

void expectSameFramesAtEveryThreading(const char* scene) {
    SCOPED_TRACE(scene);
    const OneThreadAfter restore;
    ASSERT_TRUE(setFrameThreads(1));
    const std::vector<uint64_t> oneThread = frameSums();
    for (const Threading t : kThreadings) {
        ASSERT_TRUE(setFrameThreads(t.threads));
        setFrameBandCount(t.bands);
        if (t.inUse > 0) useFrameThreads(t.inUse);
        EXPECT_EQ(frameSums(), oneThread)
            << t.threads << " threads, " << t.bands << " bands, " << t.inUse << " in use";
    }
}

}  // namespace

TEST(FrameBands, EveryThreadCountDrawsTheOneThreadFrames) {
    ASSERT_TRUE(fixture::loadStartScene(nullptr));
    expectSameFramesAtEveryThreading("built-in shape");
    ASSERT_TRUE(fixture::loadStartScene(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds"));
    expectSameFramesAtEveryThreading("torus knot");
    ASSERT_TRUE(fixture::loadWholeScene(QUINTARRA_EXAMPLES_DIR "/dense_torus.3ds"));
    expectSameFramesAtEveryThreading("dense torus, model store");
    resetMesh();  // the Mesh shown again, as the other tests expect
}

TEST(FrameBands, FacesAcrossEveryBandAndFramesWithoutFaces) {
    fixture::prepareStartShading();
    fixture::loadFrameSpanningFaces(true);
    expectSameFramesAtEveryThreading("faces across the frame");
    meshForWriting().faceCount = 0;
    expectSameFramesAtEveryThreading("vertices, no face");
    meshForWriting().vertexCount = 0;
    expectSameFramesAtEveryThreading("nothing");
}

TEST(FrameBands, AFrameWithNoFaceIsTheClearedFrame) {
    const OneThreadAfter restore;
    fixture::prepareStartShading();
    fixture::loadFrameSpanningFaces(true);
    meshForWriting().faceCount = 0;
    ASSERT_TRUE(setFrameThreads(4));
    for (RenderMode mode : {RenderMode::Points, RenderMode::FlatFloatDepth}) {
        FrameParams params;
        params.mode = mode;
        renderFrame(params);
        const uint32_t depthClear = renderModeInfo(mode).depthClear;
        int wrong = 0;
        for (int i = 0; i < kFramePixels; ++i) {
            wrong += frameBuffer()[i] != 0 || uint32_t(depthBuffer()[i]) != depthClear;
        }
        EXPECT_EQ(wrong, 0) << "mode " << int(mode);
    }
}

// Fitted to the work of the frames, the threads in use stay one for light frames and for
// one long frame, grow to share out heavy work within the budget, shrink only once one
// fewer would stay well within it, and are all of them again once fitting is off.
TEST(FrameThreads, ThoseInUseFollowTheWork) {
    const OneThreadAfter restore;
    ASSERT_TRUE(setFrameThreads(8));
    EXPECT_EQ(frameThreadsInUse(), 8);
    fitFrameThreadsToWork(true);
    EXPECT_EQ(frameThreadsInUse(), 1);
    constexpr double budget = kFrameDrawBudgetMs;
    struct Step {
        double workMs;
        int frames, inUse;
    };
    const Step steps[] = {
        {budget / 3, 20, 1},    // light: one thread
        {budget * 2.5, 1, 1},   // one long frame among them
        {budget * 2.5, 1, 2},   // long frames: more
        {budget * 3.5, 1, 4},   //   as many as share the work out within the budget
        {budget * 3.2, 30, 4},  // within it
        {budget * 2.5, 30, 4},  // one fewer would take more than three quarters of it
        {budget * 2, 10, 3},    // one fewer stays well within it
        {budget * 0.5, 10, 1},  // light again: one
        {budget * 1000, 1, 8},  // no more than there are
    };
    for (const Step& step : steps) {
        for (int frame = 0; frame < step.frames; ++frame) noteFrameWork(step.workMs);
        EXPECT_EQ(frameThreadsInUse(), step.inUse) << step.workMs << " ms";
    }
    fitFrameThreadsToWork(false);
    EXPECT_EQ(frameThreadsInUse(), 8);
    noteFrameWork(budget / 10);
    EXPECT_EQ(frameThreadsInUse(), 8);
}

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

// Bands cut by the rows' work: each band whole rows, at least one of the drawn rows, the
// first from row 0 and the last to the frame's end, bandOfRow naming each row's band; as
// many rows each as split gives when every row works alike, and when the work crowds into
// a few rows, those few shared out among bands of their own.
TEST(FrameBands, SplitByWorkSharesTheWorkOut) {
    struct Case {
        const char* name;
        int bands;
        RowBand drawn;
        std::function<uint32_t(int)> work;  // of row y
        std::vector<int> firstRows;         // of the bands after the first; empty: any
    };
    auto none = [](int) { return 0u; };
    const Case cases[] = {
        {"alike", 4, {100, 500}, [](int) { return 70u; }, {200, 300, 400}},
        {"no work", 3, {0, 675}, none, {225, 450}},
        {"the bottom rows",
         4,
         {0, 400},
         [](int y) { return y >= 396 ? 100000u : 0u; },
         {397, 398, 399}},
        {"one row", 3, {10, 300}, [](int y) { return y == 150 ? 1000000u : 0u; }, {151, 152}},
        {"a row each", 675, {0, 675}, [](int y) { return uint32_t(y * 997 % 1024); }, {}},
        {"more bands than rows", 9, {300, 304}, none, {301, 302, 303}},
        {"the largest work", 5, {0, 675}, [](int y) { return y % 2 ? 1048576u : 0u; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> work(kFrameHeight);
        for (int y = 0; y < kFrameHeight; ++y) work[std::size_t(y)] = c.work(y);
        FrameBands bands;
        bands.splitByWork(c.bands, c.drawn, work.data());
        ASSERT_EQ(bands.count, std::min(c.bands, c.drawn.end - c.drawn.first));
        EXPECT_EQ(bands.rows(0).first, 0);
        EXPECT_EQ(bands.rows(bands.count - 1).end, kFrameHeight);
        uint64_t total = 0, most = 0;
        for (int y = c.drawn.first; y < c.drawn.end; ++y) total += work[std::size_t(y)] + 1;
        for (int band = 0; band < bands.count; ++band) {
            const RowBand r = bands.rows(band);
            ASSERT_LT(std::max(r.first, c.drawn.first), std::min(r.end, c.drawn.end)) << band;
            if (band > 0) {
                ASSERT_EQ(r.first, bands.rows(band - 1).end);
            }
            uint64_t bandWork = 0;
            for (int y = r.first; y < r.end; ++y) {
                ASSERT_EQ(bands.bandOfRow[y], band) << "row " << y;
                if (y >= c.drawn.first && y < c.drawn.end) bandWork += work[std::size_t(y)] + 1;
            }
            most = std::max(most, bandWork);
        }
        // No band has more than its share and a row's worth of the work.
        uint64_t heaviestRow = 0;
        for (int y = c.drawn.first; y < c.drawn.end; ++y) {
            heaviestRow = std::max<uint64_t>(heaviestRow, work[std::size_t(y)] + 1);
        }
        EXPECT_LE(most, total / uint64_t(bands.count) + heaviestRow);
        for (std::size_t band = 0; band < c.firstRows.size(); ++band) {
            EXPECT_EQ(bands.rows(int(band) + 1).first, c.firstRows[band]) << band + 1;
        }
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

// Frames drawn by one thread into a workspace, band by band of rows, against the frames
// renderFrame draws: every row a sink is given is the frame's row to the bit, and the frame
// holds nothing outside the rows the sink was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame_spanning_faces.h"
#include "pipeline/frame_testing.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/texcoords.h"
#include "tools/scene_fixture.h"

namespace {

// Copies every row it is given into a whole frame, keeping a few rows from each band for
// the next, and checks that the rows come in order, each once the rows before it are.
struct CollectingSink {
    std::vector<uint32_t> frame = std::vector<uint32_t>(kFramePixels, 0u);
    RowBand drawn{0, 0};
    int next = 0;  // the first row not copied yet
    int kept = 0;  // the first row the next band still holds
    bool inOrder = true;

    static RowBand rowsToDraw(void* context, RowBand reached) {
        CollectingSink& s = *static_cast<CollectingSink*>(context);
        if (reached.end <= reached.first) return {0, 0};
        // A margin the sink reads beside the frame's rows, which must come cleared.
        s.drawn = {std::max(reached.first - 3, 0), std::min(reached.end + 3, kFrameHeight)};
        s.next = s.kept = s.drawn.first;
        return s.drawn;
    }
    static int rowsDrawn(void* context, const uint32_t* rows, int end) {
        CollectingSink& s = *static_cast<CollectingSink*>(context);
        s.inOrder = s.inOrder && end > s.next && end <= s.drawn.end;
        // The kept rows are read again: they still hold what they held.
        for (int y = s.kept; y < end; ++y) {
            if (y < s.next) {
                s.inOrder =
                    s.inOrder && std::equal(rows + y * kFrameWidth, rows + (y + 1) * kFrameWidth,
                                            s.frame.begin() + y * kFrameWidth);
                continue;
            }
            std::copy_n(rows + y * kFrameWidth, kFrameWidth, s.frame.begin() + y * kFrameWidth);
        }
        s.next = end;
        s.kept = std::max(end - kMaxKeptRows, s.drawn.first);
        return s.kept;
    }
};

constexpr float kScales[] = {20.0f, kStartScale, 1500.0f, 40000.0f};

void expectWorkspaceFramesAreFrames(const char* scene) {
    SCOPED_TRACE(scene);
    FrameWorkspacePtr workspace = makeFrameWorkspace();
    ASSERT_TRUE(workspace);
    ASSERT_TRUE(shownStoreFitsWorkspace());
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        for (const float scale : kScales) {
            FrameParams params;
            params.mode = RenderMode(mode);
            params.scale = scale;
            params.frameCounter = 37;
            CollectingSink sink;
            renderFrameInWorkspace(params, *workspace,
                                   {&sink, CollectingSink::rowsToDraw, CollectingSink::rowsDrawn});
            renderFrame(params);
            EXPECT_TRUE(sink.inOrder) << "mode " << mode << ", scale " << scale;
            EXPECT_EQ(sink.next, sink.drawn.end) << "mode " << mode << ", scale " << scale;
            int wrong = 0;
            for (int i = 0; i < kFramePixels; ++i) wrong += sink.frame[i] != frameBuffer()[i];
            EXPECT_EQ(wrong, 0) << "mode " << mode << ", scale " << scale;
        }
    }
}

}  // namespace

TEST(FrameWorkspace, EveryRowGivenIsTheFramesRowAndNothingIsDrawnElsewhere) {
    ASSERT_TRUE(fixture::loadStartScene(nullptr));
    expectWorkspaceFramesAreFrames("built-in shape");
    ASSERT_TRUE(fixture::loadStartScene(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds"));
    expectWorkspaceFramesAreFrames("torus knot");
    ASSERT_TRUE(fixture::loadWholeScene(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds"));
    expectWorkspaceFramesAreFrames("torus knot, model store");
    fixture::prepareStartShading();
    fixture::loadFrameSpanningFaces(false);
    expectWorkspaceFramesAreFrames("faces across the frame");
    resetMesh();  // the Mesh shown again, as the other tests expect
}

TEST(FrameWorkspace, AFrameReachingNoRowGivesTheSinkNothing) {
    fixture::prepareStartShading();
    fixture::loadFrameSpanningFaces(false);
    meshForWriting().vertexCount = 0;
    FrameWorkspacePtr workspace = makeFrameWorkspace();
    ASSERT_TRUE(workspace);
    struct Calls {
        RowBand reached{-1, -1};
        int drawn = 0;
    } calls;
    const FrameSink sink{&calls,
                         [](void* c, RowBand reached) {
                             static_cast<Calls*>(c)->reached = reached;
                             return RowBand{0, 0};
                         },
                         [](void* c, const uint32_t*, int end) {
                             ++static_cast<Calls*>(c)->drawn;
                             return end;
                         }};
    renderFrameInWorkspace(FrameParams{}, *workspace, sink);
    EXPECT_EQ(calls.reached.end - calls.reached.first, 0);
    EXPECT_EQ(calls.drawn, 0);
    resetMesh();
}

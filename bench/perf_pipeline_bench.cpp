// Whole frames of every mode on the dense torus (8,232 faces covering about a third of
// the frame, where the per-face and per-row set-up weighs as much as the pixels) and on
// the built-in shape, one turn of the rotation per iteration, with the median frame time
// of the turn as a counter; beside them the pieces every mode pays: the clears and the
// per-face work without a drawer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "pipeline/frame_testing.h"
#include "pipeline/setup.h"
#include "raster/lines.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"
#include "tools/scene_fixture.h"

namespace {

constexpr int kTurnFrames = 256;

// Not a mode: the face drawing draws nothing, so a frame is the clears, the rotation and the
// per-face work alone.
constexpr RenderMode kNoDrawer = RenderMode(kRenderModeCount);

bool prepareDenseTorus() {
    return fixture::loadStartScene(QUINTARRA_EXAMPLES_DIR "/dense_torus.3ds");
}

void prepareBuiltIn() {
    fixture::loadStartScene(nullptr);
}

// Renders whole turns, timing each frame; reports the median frame of all turns.
void runTurns(benchmark::State& state, FrameParams s) {
    using Clock = std::chrono::steady_clock;
    static std::array<double, kTurnFrames> frameMs;
    double medianSum = 0.0;
    for (auto _ : state) {
        const Clock::time_point turnStart = Clock::now();
        for (int f = 0; f < kTurnFrames; ++f) {
            s.frameCounter = uint32_t(f);
            const Clock::time_point start = Clock::now();
            renderFrame(s);
            benchmark::ClobberMemory();
            frameMs[f] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - turnStart).count());
        std::nth_element(frameMs.begin(), frameMs.begin() + kTurnFrames / 2, frameMs.end());
        medianSum += frameMs[kTurnFrames / 2];
    }
    state.counters["median_ms"] = medianSum / double(state.iterations());
}

void BM_DenseTorusFrame(benchmark::State& state) {
    if (!prepareDenseTorus()) {
        state.SkipWithError("cannot read dense_torus.3ds");
        return;
    }
    FrameParams s;
    s.mode = RenderMode(state.range(0));
    runTurns(state, s);
}
BENCHMARK(BM_DenseTorusFrame)
    ->DenseRange(0, kRenderModeCount)  // the last is no drawer at all
    ->ArgName("mode")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BuiltInShapeFrame(benchmark::State& state) {
    prepareBuiltIn();
    FrameParams s;
    s.tilt = Tilt::Fixed;
    s.mode = RenderMode(state.range(0));
    runTurns(state, s);
}
BENCHMARK(BM_BuiltInShapeFrame)
    ->DenseRange(0, kRenderModeCount - 1)
    ->ArgName("mode")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The torus's vertices and normals turned every frame by the matrix `matrixFor(frame)`
// gives, in SSE2 lanes (range 1) or one point at a time (range 0).
template <typename MatrixFor, typename TurnOne>
void turnDenseTorus(benchmark::State& state, MatrixFor matrixFor, TurnOne turnOne) {
    if (!prepareDenseTorus()) {
        state.SkipWithError("cannot read dense_torus.3ds");
        return;
    }
    const bool lanes = state.range(0) != 0;
    const Mesh& m = mesh();
    static Float3 out[kMaxVertices];
    uint32_t frame = 0;
    for (auto _ : state) {
        const auto matrix = matrixFor(frame);
        for (const Float3* in : {m.vertices, m.vertexNormals}) {
            if (lanes) {
                rotatePoints(in, out, m.vertexCount, matrix);
            } else {
                for (int i = 0; i < m.vertexCount; ++i) out[i] = turnOne(in[i], matrix);
            }
        }
        frame = (frame + 1) % kTurnFrames;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * m.vertexCount);
}

// The counter's own rotation.
void BM_RotateDenseTorus(benchmark::State& state) {
    turnDenseTorus(
        state, [](uint32_t frame) { return frameRotation(frame, Tilt::Tumbling); },
        [](const Float3& p, const Rotation& r) { return rotatePoint(p, r); });
}
BENCHMARK(BM_RotateDenseTorus)->Arg(0)->Arg(1)->ArgName("sse2");

// The same with a view's turn composed (the user's turn, the turntable, +Z up): one matrix
// formed per frame.
void BM_TurnDenseTorus(benchmark::State& state) {
    FrameParams params;
    params.view = {Spin::Turntable, UpAxis::PlusZ, screenTurn(0.3, -0.2)};
    turnDenseTorus(
        state,
        [&params](uint32_t frame) {
            params.frameCounter = frame;
            return frameTurn(params).matrix;
        },
        [](const Float3& p, const auto& matrix) { return turnPoint(p, matrix); });
}
BENCHMARK(BM_TurnDenseTorus)->Arg(0)->Arg(1)->ArgName("sse2");

// The first edges of one dense-torus frame as the line modes hand them over, drawn into
// freshly cleared buffers: the line drawers on a mesh's short lines, without the rest of
// the frame.
struct TorusEdges {
    std::vector<GouraudLineEnd> gouraud;  // endpoint pairs
    std::vector<TexturedLineEnd> textured;
};

const TorusEdges& torusEdges() {
    static TorusEdges edges;
    if (!edges.gouraud.empty() || !prepareDenseTorus()) return edges;
    FrameParams s;
    s.mode = kNoDrawer;
    s.frameCounter = 100;
    renderFrame(s);
    const Mesh& m = mesh();
    const ProjectedVertex* v = projectedVertices();
    for (int f = 0; f < m.faceCount; ++f) {
        for (uint16_t i : {m.faces[f].a, m.faces[f].b}) {
            const int16_t x = screenX(v[i].p), y = screenY(v[i].p);
            const TexCoord c = mapCoordFromNormal(rotatedNormals()[i]);
            const uint32_t colour = diffuseMap()[c.v * kMapSize + c.u];
            edges.gouraud.push_back({x, y, v[i].z, uint16_t(colour >> 16 & 0xFF),
                                     uint16_t(colour >> 8 & 0xFF), uint16_t(colour & 0xFF)});
            edges.textured.push_back({x, y, v[i].z, c.u, c.v});
        }
    }
    return edges;
}

template <typename Draw>
void runEdges(benchmark::State& state, size_t ends, Draw draw) {
    if (ends == 0) {
        state.SkipWithError("cannot read dense_torus.3ds");
        return;
    }
    const FrameParams s;
    for (auto _ : state) {
        state.PauseTiming();
        clearFrameBuffers(s);
        state.ResumeTiming();
        for (size_t i = 0; i < ends; i += 2) draw(i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ends / 2));
}

void BM_DenseTorusEdgesGouraud(benchmark::State& state) {
    const TorusEdges& e = torusEdges();
    runEdges(state, e.gouraud.size(),
             [&](size_t i) { drawGouraudLine(e.gouraud[i], e.gouraud[i + 1], frameTarget()); });
}
BENCHMARK(BM_DenseTorusEdgesGouraud)->Unit(benchmark::kMicrosecond);

void BM_DenseTorusEdgesTextured(benchmark::State& state) {
    const TorusEdges& e = torusEdges();
    runEdges(state, e.textured.size(), [&](size_t i) {
        drawTexturedLine(e.textured[i], e.textured[i + 1], highlightMap(), frameTarget());
    });
}
BENCHMARK(BM_DenseTorusEdgesTextured)->Unit(benchmark::kMicrosecond);

void BM_DenseTorusEdgesPlain(benchmark::State& state) {
    const TorusEdges& e = torusEdges();
    const LineTarget frame{frameBuffer(), kFrameWidth};
    runEdges(state, e.gouraud.size(), [&](size_t i) {
        drawPlainLine(e.gouraud[i].x, e.gouraud[i].y, e.gouraud[i + 1].x, e.gouraud[i + 1].y,
                      frame);
    });
}
BENCHMARK(BM_DenseTorusEdgesPlain)->Unit(benchmark::kMicrosecond);

// Both clears of a frame, as every mode without the trail pays them.
void BM_FrameClears(benchmark::State& state) {
    FrameParams s;
    s.mode = RenderMode::GouraudLine;
    for (auto _ : state) {
        clearFrameBuffers(s);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFramePixels) * 8);
}
BENCHMARK(BM_FrameClears)->Unit(benchmark::kMicrosecond);

}  // namespace

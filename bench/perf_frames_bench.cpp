// Whole frames of the filled modes on the built-in shape and on the dense torus (8,232
// faces over about a third of the frame), the counter turning as in the frame loop. Each
// run also reports the median frame time over the frames it drew.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "pipeline/frame.h"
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

enum class Scene { BuiltInShape, DenseTorus };

// As the demo turns them: the built-in shape keeps a fixed tilt, a model file tumbles.
Tilt tiltOf(Scene scene) {
    return scene == Scene::BuiltInShape ? Tilt::Fixed : Tilt::Tumbling;
}

constexpr int kTurn = 256;

bool loadScene(Scene scene) {
    return fixture::loadStartScene(
        scene == Scene::BuiltInShape ? nullptr : QUINTARRA_EXAMPLES_DIR "/dense_torus.3ds");
}

void renderTurn(benchmark::State& state, Scene scene) {
    if (!loadScene(scene)) {
        state.SkipWithError("cannot read dense_torus.3ds");
        return;
    }
    FrameParams s;
    s.mode = RenderMode(state.range(0));
    s.tilt = tiltOf(scene);
    // The frame loop's own order of frames; the timer here only feeds the median.
    std::vector<double> seconds;
    seconds.reserve(4096);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        renderFrame(s);
        benchmark::DoNotOptimize(frameBuffer());
        benchmark::ClobberMemory();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        s.frameCounter = (s.frameCounter + 1) % kTurn;
    }
    if (seconds.empty()) return;
    auto middle = seconds.begin() + seconds.size() / 2;
    std::nth_element(seconds.begin(), middle, seconds.end());
    state.counters["median_ms"] = *middle * 1e3;
}

void BM_FrameBuiltInShape(benchmark::State& state) {
    renderTurn(state, Scene::BuiltInShape);
}
void BM_FrameDenseTorus(benchmark::State& state) {
    renderTurn(state, Scene::DenseTorus);
}

// Points, then the filled modes whose spans run four pixels at a time.
void filledModes(benchmark::internal::Benchmark* b) {
    for (int mode : {0, 1, 2, 3, 5, 10}) b->Arg(mode);
    b->ArgName("mode")->Unit(benchmark::kMillisecond)->Iterations(kTurn * 4);
}
BENCHMARK(BM_FrameBuiltInShape)->Apply(filledModes);
BENCHMARK(BM_FrameDenseTorus)->Apply(filledModes);

}  // namespace

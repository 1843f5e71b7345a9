// Whole frames of the map-combining modes (bump, Gouraud x texture, double texture, bump x
// texture) on the built-in shape and on the dense torus file: about 8,000 small faces, where
// the per-face and per-row set-up weighs as much as the pixels.
#include <benchmark/benchmark.h>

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

// Loads the source into the mesh store; false when the file cannot be read.
bool loadScene(Scene scene) {
    return fixture::loadStartScene(
        scene == Scene::BuiltInShape ? nullptr : QUINTARRA_EXAMPLES_DIR "/dense_torus.3ds");
}

// One frame per iteration, the counter advancing through the turn as in the frame loop.
void mappedFrame(benchmark::State& state, Scene scene) {
    if (!loadScene(scene)) {
        state.SkipWithError("dense_torus.3ds not readable");
        return;
    }
    FrameParams s;
    s.mode = RenderMode(state.range(0));
    s.tilt = tiltOf(scene);
    for (auto _ : state) {
        renderFrame(s);
        s.frameCounter = (s.frameCounter + 1) % 256;
        benchmark::DoNotOptimize(frameBuffer());
        benchmark::ClobberMemory();
    }
}

void BM_MappedFrameBuiltIn(benchmark::State& state) {
    mappedFrame(state, Scene::BuiltInShape);
}
void BM_MappedFrameDenseTorus(benchmark::State& state) {
    mappedFrame(state, Scene::DenseTorus);
}

constexpr int kMappedModes[] = {int(RenderMode::BumpMapping), int(RenderMode::GouraudTexture),
                                int(RenderMode::DoubleTexture), int(RenderMode::BumpTexture)};

void mappedModes(benchmark::internal::Benchmark* b) {
    b->ArgName("mode")->Unit(benchmark::kMillisecond);
    for (int mode : kMappedModes) b->Arg(mode);
}
BENCHMARK(BM_MappedFrameBuiltIn)->Apply(mappedModes);
BENCHMARK(BM_MappedFrameDenseTorus)->Apply(mappedModes);

}  // namespace

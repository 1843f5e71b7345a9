// Frames of whole models from the model store, per technique: the corpus's bunny (69,451
// faces) and engine (121,496 placed faces) and the million-face knot. Each is skipped where
// the shared corpus is not beside the checkout.
#include <benchmark/benchmark.h>

#include <string>

#include "app/model_file.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "pipeline/frame_testing.h"

namespace {

struct WholeModel {
    const char* name;
    const char* path;
    ModelFileOptions options;
};

const WholeModel kModels[] = {
    {"bunny", QUINTARRA_CORPUS_ROOT "/models/s_bunny.ply", {}},
    {"engine", QUINTARRA_CORPUS_ROOT "/models/a_2cylinderengine.glb", {}},
    {"knot1m", QUINTARRA_CORPUS_ROOT "/large/x_knot1m.3ds", {.full = true}},
};

// The model as start-up shows it; false when it cannot be read.
bool showModel(const WholeModel& model) {
    static const WholeModel* shown = nullptr;
    if (shown == &model) return true;
    reset();
    shown = nullptr;
    if (loadModelFile(model.path, model.options) != ModelFileStatus::Ok) return false;
    prepareScene();
    shown = &model;
    return true;
}

// range(0): the model, range(1): the technique; the counter advancing as in the frame loop.
void BM_WholeModelFrame(benchmark::State& state) {
    const WholeModel& model = kModels[state.range(0)];
    if (!showModel(model)) {
        state.SkipWithError((std::string("cannot read ") + model.path).c_str());
        return;
    }
    FrameParams params = viewSettings().frame;
    params.mode = RenderMode(state.range(1));
    for (auto _ : state) {
        renderFrame(params);
        params.frameCounter = (params.frameCounter + 1) % 256;
        benchmark::DoNotOptimize(frameBuffer());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(model.name) + " " + renderModeInfo(params.mode).benchWord);
}
BENCHMARK(BM_WholeModelFrame)
    ->ArgsProduct({{0, 1, 2}, benchmark::CreateDenseRange(0, kRenderModeCount - 1, 1)})
    ->ArgNames({"model", "mode"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The grid view's frame on the bundled examples, whole and in its three parts: the fourteen
// renders, the fourteen area-filter scalings, and presenting (the tile copy, the labels,
// the facts and keys, the outline). The counter turns as in the frame loop.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/frame_step.h"
#include "app/grid.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/testing.h"
#include "pipeline/frame.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "scene/reader.h"

namespace {

enum class Part { Whole, Renders, Scaling, Presenting };

const char* const kExamples[] = {QUINTARRA_EXAMPLES_DIR "/dense_torus.3ds",
                                 QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds",
                                 QUINTARRA_CORPUS_ROOT "/3ds/h_astronaut.3ds"};

void gridFrame(benchmark::State& state, Part part) {
    char error[256] = "";
    if (!platform::openWindow("Quintarra bench", true, error, sizeof error)) {
        state.SkipWithError(error);
        return;
    }
    reset();
    const char* model = kExamples[state.range(0)];
    if (readModelFile(model) != ReadStatus::Ok) {
        platform::closeWindow();
        state.SkipWithError("cannot read the example");
        return;
    }
    setGridFileName(model);
    prepareScene();
    const int threads = state.range(1) == 0 ? usableProcessors() : int(state.range(1));
    if (!setFrameThreads(threads)) {
        platform::closeWindow();
        state.SkipWithError("cannot start the drawing threads");
        return;
    }
    showGrid(true);
    const ViewSettings& s = viewSettings();
    renderGrid(s);
    for (auto _ : state) {
        switch (part) {
            case Part::Whole:
                renderGrid(s);
                presentGrid(s);
                break;
            case Part::Renders:
                for (int m = 0; m < kRenderModeCount; ++m) {
                    FrameParams tile = s.frame;
                    tile.mode = RenderMode(m);
                    renderFrame(tile);
                }
                break;
            case Part::Scaling:  // the current technique's frame, fourteen times
                for (int m = 0; m < kRenderModeCount; ++m) scaleFrameIntoTile(m, s.objectSource);
                break;
            case Part::Presenting:
                presentGrid(s);
                break;
        }
        benchmark::DoNotOptimize(platform::windowImage());
        benchmark::ClobberMemory();
        advanceFrameCounter();
    }
    setFrameThreads(1);
    platform::closeWindow();
}

void BM_GridFrame(benchmark::State& state) {
    gridFrame(state, Part::Whole);
}
void BM_GridRenders(benchmark::State& state) {
    gridFrame(state, Part::Renders);
}
void BM_GridScaling(benchmark::State& state) {
    gridFrame(state, Part::Scaling);
}
void BM_GridPresenting(benchmark::State& state) {
    gridFrame(state, Part::Presenting);
}

// 0 the dense torus, 1 the torus knot, 2 the corpus's astronaut (an error without the
// corpus); on one thread, on eight and on every usable processor (0); one full turn each.
void examples(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{0, 1, 2}, {1, 8, 0}})
        ->ArgNames({"example", "threads"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(256);
}
BENCHMARK(BM_GridFrame)->Apply(examples);
BENCHMARK(BM_GridRenders)->Apply(examples);
BENCHMARK(BM_GridScaling)->Apply(examples);
BENCHMARK(BM_GridPresenting)->Apply(examples);

}  // namespace

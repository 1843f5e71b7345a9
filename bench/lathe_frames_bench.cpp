// Whole frames of every mode on the lathe, built as the object-source command builds it.
#include <benchmark/benchmark.h>

#include "lathe/bezier.h"
#include "lathe/lathe.h"
#include "lathe/panel.h"
#include "pipeline/frame.h"
#include "scene/prepare.h"
#include "scene/texcoords.h"
#include "tools/scene_fixture.h"

namespace {

// Times one mode per run. The lathe is built once, ahead of the loop, so only rendering and the
// counter step are measured.
void BM_LatheFrame(benchmark::State& state) {
    fixture::prepareStartShading();
    resetPanelPoints();
    drawSidePanel();
    buildLathe(sampleProfile(bezierPoints()), false);
    prepareMesh();
    computeTexCoords(false);

    FrameParams settings;
    // The tilt frameParamsFrom gives the lathe too.
    settings.tilt = Tilt::Fixed;
    settings.mode = RenderMode(state.range(0));
    for (auto _ : state) {
        renderFrame(settings);
        // Wraps at 256, so the timed frames cover differing turns.
        settings.frameCounter = (settings.frameCounter + 1) % 256;
    }
}
// DenseRange includes both ends, hence the - 1.
BENCHMARK(BM_LatheFrame)
    ->DenseRange(0, kRenderModeCount - 1)
    ->ArgName("mode")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

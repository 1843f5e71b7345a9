#include <benchmark/benchmark.h>

#include "lathe/bezier.h"
#include "lathe/lathe.h"
#include "lathe/panel.h"
#include "scene/mesh.h"

// One mouse movement of a drag: move the point, redraw the panel, sample the profile and
// rebuild, prepare and map the lathe.
static void BM_LatheDragMovement(benchmark::State& state) {
    resetPanelPoints();
    int16_t x = 40;
    for (auto _ : state) {
        x = int16_t(x == 40 ? 60 : 40);  // P1 goes back and forth, as under the pointer
        setPanelPoint(1, packPanelPoint(x, 320));
        drawSidePanel();
        buildLathe(sampleProfile(bezierPoints()), false);
        benchmark::DoNotOptimize(mesh().vertices[0]);
    }
    resetPanelPoints();
}
BENCHMARK(BM_LatheDragMovement);

// Runs on every frame while the lathe is shown.
static void BM_DrawSidePanel(benchmark::State& state) {
    resetPanelPoints();
    for (auto _ : state) {
        drawSidePanel();
        benchmark::DoNotOptimize(sidePanel()[0]);
    }
}
BENCHMARK(BM_DrawSidePanel);

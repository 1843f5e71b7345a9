/*
 * Times the shading and raster work on its own: building the light maps, generating textures, the
 * trail pass over a whole frame and plain lines. The cases share the lights, maps, texture and
 * frame buffer behind the called functions, so what a case depends on is set before its loop.
 * DoNotOptimize and ClobberMemory keep the compiler from dropping results that nothing reads.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "raster/lines.h"
#include "raster/raster.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"
#include "shading/trail.h"

namespace {

void useDefaultLights() {
    resetLights();
    normaliseLightDirections();
}

void useRandomLights() {
    // The seed is fixed so that repeated runs time the same lights.
    drawRandomLights(0xBEEF);
    normaliseLightDirections();
}

void BM_BuildDiffuseMap(benchmark::State& state) {
    state.range(0) == 0 ? useDefaultLights() : useRandomLights();
    for (auto _ : state) {
        buildDiffuseMap();
        benchmark::DoNotOptimize(diffuseMap()[0]);
    }
}
BENCHMARK(BM_BuildDiffuseMap)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("randomLights")
    ->Unit(benchmark::kMillisecond);

void BM_BuildHighlightMap(benchmark::State& state) {
    state.range(0) == 0 ? useDefaultLights() : useRandomLights();
    for (auto _ : state) {
        buildHighlightMap();
        benchmark::DoNotOptimize(highlightMap()[0]);
    }
}
BENCHMARK(BM_BuildHighlightMap)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("randomLights")
    ->Unit(benchmark::kMillisecond);

// What one Tab costs: new lights and both maps.
void BM_TabLightRebuild(benchmark::State& state) {
    uint16_t seed = 1;
    for (auto _ : state) {
        // New lights per iteration, so the time is not tied to one lucky set; the 16-bit seed
        // wraps to 0 after 65535.
        drawRandomLights(seed++);
        normaliseLightDirections();
        buildDiffuseMap();
        buildHighlightMap();
        benchmark::DoNotOptimize(highlightMap()[0]);
    }
    // Leaves no random lights behind for whatever runs next.
    resetLights();
}
BENCHMARK(BM_TabLightRebuild)->Unit(benchmark::kMillisecond);

void BM_MakeHeightMap(benchmark::State& state) {
    makeStripeTexture();
    for (auto _ : state) {
        // Restarts the random sequence inside the loop, so that iterations do equal work.
        setRandomState(0);
        makeHeightMap(state.range(0) != 0);
        benchmark::DoNotOptimize(heightMap()[0]);
    }
}
BENCHMARK(BM_MakeHeightMap)->Arg(0)->Arg(1)->ArgName("fromTexture")->Unit(benchmark::kMicrosecond);

void BM_MakeStripeTexture(benchmark::State& state) {
    for (auto _ : state) {
        makeStripeTexture();
        benchmark::DoNotOptimize(texture()[0]);
    }
}
BENCHMARK(BM_MakeStripeTexture)->Unit(benchmark::kMicrosecond);

void BM_MakeWireframeTexture(benchmark::State& state) {
    for (auto _ : state) {
        makeWireframeTexture();
        benchmark::DoNotOptimize(texture()[0]);
    }
}
BENCHMARK(BM_MakeWireframeTexture)->Unit(benchmark::kMicrosecond);

// One pass over the frame: a 3.24 MB read-modify-write.
template <void (*pass)(uint32_t*, uint32_t)>
void BM_TrailPass(benchmark::State& state) {
    std::mt19937 random(1);
    uint32_t* frame = frameBuffer();
    // Seeded noise gives both variants the same starting frame. It is not refilled, so later
    // passes work on the output of earlier ones.
    for (int i = 0; i < kFramePixels; ++i) frame[i] = random();
    for (auto _ : state) {
        pass(frame, 1);
        benchmark::ClobberMemory();
    }
    // Counts 4 bytes per pixel once, although they are both read and written.
    state.SetBytesProcessed(state.iterations() * int64_t(kFramePixels) * 4);
}
BENCHMARK(BM_TrailPass<trailPass>)->Name("BM_TrailPass/sse2")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrailPass<trailPassScalar>)
    ->Name("BM_TrailPass/scalar")
    ->Unit(benchmark::kMicrosecond);

// Lines of the given slope class across the frame: 0 shallow, 1 steep.
void BM_DrawPlainLine(benchmark::State& state) {
    const LineTarget frame{frameBuffer(), kFrameWidth};
    bool steep = state.range(0) != 0;
    int64_t lines = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            if (steep) {
                // For i = 0 this goes 200 pixels across and 674 down; for i = 63, 326 across,
                // still steep.
                drawPlainLine(600 + i, 0, 400 - i, 674, frame);
            } else {
                drawPlainLine(0, 300 + i, 1199, 340 - i, frame);
            }
        }
        benchmark::ClobberMemory();
        lines += 64;
    }
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawPlainLine)->Arg(0)->Arg(1)->ArgName("steep");

}  // namespace

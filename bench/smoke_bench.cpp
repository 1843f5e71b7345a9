/*
 * Times building the built-in shape, with no setup or counters.
 */
#include <benchmark/benchmark.h>

#include "scene/mesh.h"

static void BM_LoadBuiltInShape(benchmark::State& state) {
    for (auto _ : state) loadBuiltInShape();
}
BENCHMARK(BM_LoadBuiltInShape);

// Mesh preparation at the store's full capacity.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "scene/mesh.h"
#include "scene/prepare.h"

namespace {

// A grid of 91 x 91 points (8,281) with two triangles per cell, filled up to 8,333 faces:
// every vertex is shared by up to six faces, as in a real closed mesh.
std::unique_ptr<Mesh> capacityMesh() {
    auto m = std::make_unique<Mesh>();
    constexpr int kSide = 91;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> wobble(-0.2f, 0.2f);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            m->vertices[m->vertexCount++] = {float(x), float(y), wobble(rng)};
        }
    }
    for (int y = 0; y + 1 < kSide && m->faceCount + 2 <= kMaxFaces; ++y) {
        for (int x = 0; x + 1 < kSide && m->faceCount + 2 <= kMaxFaces; ++x) {
            uint16_t v = uint16_t(y * kSide + x);
            m->faces[m->faceCount++] = {v, uint16_t(v + 1), uint16_t(v + kSide)};
            m->faces[m->faceCount++] = {uint16_t(v + 1), uint16_t(v + kSide + 1),
                                        uint16_t(v + kSide)};
        }
    }
    return m;
}

void BM_PrepareMeshAtCapacity(benchmark::State& state) {
    std::unique_ptr<Mesh> source = capacityMesh();
    auto work = std::make_unique<Mesh>();
    for (auto _ : state) {
        state.PauseTiming();
        *work = *source;
        state.ResumeTiming();
        prepareMesh(*work);
        benchmark::DoNotOptimize(work->vertexNormals[0]);
    }
    state.counters["vertices"] = source->vertexCount;
    state.counters["faces"] = source->faceCount;
}
BENCHMARK(BM_PrepareMeshAtCapacity)->Unit(benchmark::kMillisecond);

}  // namespace

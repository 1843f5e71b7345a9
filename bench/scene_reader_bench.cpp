// Loading the bundled model near the store's capacity: the parse alone, the texture
// coordinates alone, and the whole chain a change of object source runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"

namespace {

Mesh parsed;  // static: the store is too large for the stack
ParseReport report;

const std::vector<uint8_t>& denseTorus() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        if (std::FILE* f = std::fopen(QUINTARRA_EXAMPLES_DIR "/dense_torus.3ds", "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(uint8_t(c));
            std::fclose(f);
        }
        return b;
    }();
    return bytes;
}

bool parseDenseTorus(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = denseTorus();
    parseModel(bytes.data(), bytes.size(), parsed, report);
    if (parsed.faceCount > 0) return true;
    state.SkipWithError("examples/dense_torus.3ds missing or empty");
    return false;
}

void BM_ParseDenseTorus(benchmark::State& state) {
    for (auto _ : state) {
        if (!parseDenseTorus(state)) break;
        benchmark::DoNotOptimize(parsed.faces[parsed.faceCount - 1]);
    }
    state.counters["faces"] = parsed.faceCount;
}
BENCHMARK(BM_ParseDenseTorus);

void BM_TexCoordsDenseTorus(benchmark::State& state) {
    if (!parseDenseTorus(state)) return;
    prepareMesh(parsed);
    const bool spherical = state.range(0) != 0;
    for (auto _ : state) {
        computeTexCoords(parsed, spherical);
        benchmark::DoNotOptimize(parsed.texCoords[0]);
    }
    state.SetLabel(spherical ? "spherical" : "planar");
}
BENCHMARK(BM_TexCoordsDenseTorus)->Arg(0)->Arg(1);

// What the program does when it comes back to the model file: parse, prepare, coordinates.
void BM_LoadDenseTorus(benchmark::State& state) {
    for (auto _ : state) {
        if (!parseDenseTorus(state)) break;
        prepareMesh(parsed);
        computeTexCoords(parsed, false);
        benchmark::DoNotOptimize(parsed.texCoords[0]);
    }
}
BENCHMARK(BM_LoadDenseTorus)->Unit(benchmark::kMillisecond);

}  // namespace

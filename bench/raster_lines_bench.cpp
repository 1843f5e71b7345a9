/*
 * Times the Gouraud and textured line drawers on random short and long lines, and the Gouraud
 * drawer also on five fixed directions. The random sets are built once from fixed seeds, so both
 * drawers get the same lines. Each iteration draws a whole set into the global frame target, at a
 * depth base taken from DepthBase that falls by one per pass. The depth buffer is refilled before
 * the loop and again, untimed, when the base has used up its range.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "raster/lines.h"

namespace {

// A line inside the frame with depths relative to the frame's depth base.
struct BenchLine {
    int16_t x1, y1, x2, y2;
    int16_t z1, z2;
    uint16_t p1, p2, q1, q2;  // colour channels or map coordinates
};

// Offsets are uniform from -maxLength to maxLength on each axis: for 40, rng() % 81 - 40. A line
// that ends outside the frame is dropped whole and a new start is drawn, so no line needs
// clipping. The calls inside the braces run left to right, which keeps a seed's lines repeatable.
std::vector<BenchLine> randomLines(int count, int maxLength, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<BenchLine> lines;
    while (int(lines.size()) < count) {
        int x1 = rng() % kFrameWidth, y1 = rng() % kFrameHeight;
        int x2 = x1 + int(rng() % (2 * maxLength + 1)) - maxLength;
        int y2 = y1 + int(rng() % (2 * maxLength + 1)) - maxLength;
        if (x2 < 0 || y2 < 0 || x2 >= kFrameWidth || y2 >= kFrameHeight) continue;
        lines.push_back({int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), int16_t(rng() % 200),
                         int16_t(rng() % 200), uint16_t(rng() % 256), uint16_t(rng() % 256),
                         uint16_t(rng() % 256), uint16_t(rng() % 256)});
    }
    return lines;
}

// Short lines as a mesh's edges give them, and lines across most of the frame.
const std::vector<BenchLine>& shortLines() {
    static const std::vector<BenchLine> lines = randomLines(1000, 40, 1);
    return lines;
}
const std::vector<BenchLine>& longLines() {
    static const std::vector<BenchLine> lines = randomLines(100, 1199, 2);
    return lines;
}

// Counts steps along the longer axis: (100, 0) to (400, 674) gives max(300, 674) = 674. Pixels
// that lose the depth test are counted too.
int64_t pixelCount(const std::vector<BenchLine>& lines) {
    int64_t n = 0;
    for (const BenchLine& l : lines) n += std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1));
    return n;
}

// Each pass draws one depth unit nearer than the last, so lines keep passing the depth
// test as in a fresh frame while still losing where they cross each other.
struct DepthBase {
    int32_t z = 32000;
    int16_t next(benchmark::State& state) {
        // The first call returns 31799 and the lowest base is -32200, after 64,000 passes. With a
        // line's own depth of 0 to 199 added, the sum stays within int16_t at both ends. A wider
        // range of line depths would need these limits checked again.
        if (--z < -32000) {
            state.PauseTiming();
            std::fill_n(depthBuffer(), kFramePixels, int32_t(kDepthClear16_16));
            z = 32000;
            state.ResumeTiming();
        }
        return int16_t(z - 200);
    }
};

template <typename Draw>
void runLines(benchmark::State& state, const std::vector<BenchLine>& lines, Draw draw) {
    // The depth buffer is shared by all benchmarks, so depths left by an earlier one would hide
    // these lines.
    std::fill_n(depthBuffer(), kFramePixels, int32_t(kDepthClear16_16));
    DepthBase base;
    for (auto _ : state) {
        int16_t z = base.next(state);
        for (const BenchLine& l : lines) draw(l, z);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
    // kIsRate divides the total by the elapsed time, so the counter reads as pixels per second.
    state.counters["pixels"] = benchmark::Counter(double(state.iterations() * pixelCount(lines)),
                                                  benchmark::Counter::kIsRate);
}

void gouraudLines(benchmark::State& state, const std::vector<BenchLine>& lines) {
    // A BenchLine has four attribute values for six channel ends, so two are used twice: the third
    // channel runs from p2 to q1.
    runLines(state, lines, [](const BenchLine& l, int16_t z) {
        drawGouraudLine({l.x1, l.y1, int16_t(z + l.z1), l.p1, l.q1, l.p2},
                        {l.x2, l.y2, int16_t(z + l.z2), l.p2, l.q2, l.q1}, frameTarget());
    });
}

void texturedLines(benchmark::State& state, const std::vector<BenchLine>& lines) {
    static std::vector<uint32_t> map(kMapTexels, 0x00808080u);
    runLines(state, lines, [](const BenchLine& l, int16_t z) {
        // Doubling spreads the stored 0 to 255 over map coordinates 0 to 510.
        drawTexturedLine({l.x1, l.y1, int16_t(z + l.z1), uint16_t(l.p1 * 2), uint16_t(l.q1 * 2)},
                         {l.x2, l.y2, int16_t(z + l.z2), uint16_t(l.p2 * 2), uint16_t(l.q2 * 2)},
                         map.data(), frameTarget());
    });
}

void BM_GouraudLineShort(benchmark::State& state) {
    gouraudLines(state, shortLines());
}
void BM_GouraudLineLong(benchmark::State& state) {
    gouraudLines(state, longLines());
}
void BM_TexturedLineShort(benchmark::State& state) {
    texturedLines(state, shortLines());
}
void BM_TexturedLineLong(benchmark::State& state) {
    texturedLines(state, longLines());
}

// One full-frame line per case: the fixed-stride walks against the minor-axis walks.
void BM_GouraudLineByCase(benchmark::State& state) {
    const BenchLine kCases[] = {
        {600, 0, 600, 674, 0, 100, 0, 255, 0, 255},   // vertical
        {0, 300, 1199, 300, 0, 100, 0, 255, 0, 255},  // horizontal
        {0, 0, 674, 674, 0, 100, 0, 255, 0, 255},     // diagonal
        {100, 0, 400, 674, 0, 100, 0, 255, 0, 255},   // steep
        {0, 100, 1199, 500, 0, 100, 0, 255, 0, 255},  // shallow
    };
    // The set holds a single line, so an iteration is one line; with these values two channels
    // rise from 0 to 255 while the third falls from 255 to 0.
    gouraudLines(state, {kCases[state.range(0)]});
    const char* names[] = {"vertical", "horizontal", "diagonal", "steep", "shallow"};
    state.SetLabel(names[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_GouraudLineShort);
BENCHMARK(BM_TexturedLineShort);
BENCHMARK(BM_GouraudLineLong);
BENCHMARK(BM_TexturedLineLong);
// The argument indexes both kCases and names, so the range must grow with them.
BENCHMARK(BM_GouraudLineByCase)->DenseRange(0, 4);

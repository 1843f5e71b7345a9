// The map-combining drawers: the double-texture span 4-wide against its one-at-a-time twin,
// and one mid-size triangle per drawer. Every iteration draws one unit nearer than the last,
// so every pixel passes the depth test and is written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "raster/map_spans.h"
#include "raster/raster.h"
#include "raster/triangles.h"

namespace {

// All three maps come from one generator, so their contents depend on the order of the loops as
// well as on the seed. Random texels keep neighbouring pixels from sharing a value, and heights
// stay within 0 to 15.
struct BenchMaps {
    std::vector<uint32_t> texture = std::vector<uint32_t>(kMapTexels);
    std::vector<uint32_t> highlight = std::vector<uint32_t>(kMapTexels);
    std::vector<uint8_t> heights = std::vector<uint8_t>(kMapTexels);

    BenchMaps() {
        std::mt19937 rng(1);
        for (auto& t : texture) t = rng();
        for (auto& t : highlight) t = rng() | 0xFF000000u;
        for (auto& h : heights) h = uint8_t(rng() % 16);
    }
};

// Built on the first call and then shared, read-only, by all the benchmarks, so the pointers
// passed to the drawers stay valid until the program ends.
const BenchMaps& maps() {
    static const BenchMaps m;
    return m;
}

// The returned target holds pointers to the shared frame buffers, so a copy of it still draws into
// the memory cleared here.
RenderTarget clearedTarget() {
    RenderTarget t = frameTarget();
    std::fill(t.pixels, t.pixels + kFramePixels, 0u);
    std::fill(t.depth, t.depth + kFramePixels, int32_t(kDepthClear16_16));
    return t;
}

// range(0): the width; range(1): 1 when every other pixel keeps a nearer stored depth, so
// that every group passes in part.
template <auto Span>
void doubleTextureSpanBench(benchmark::State& state) {
    const int width = int(state.range(0));
    RenderTarget target = clearedTarget();
    const int row = 300;
    if (state.range(1) == 1) {
        // Lower depths are nearer and nothing is below INT32_MIN, so the even columns reject every
        // pass and never change. In a group of four, pixels 0 and 2 fail while 1 and 3 pass. This
        // has to follow the clear, which would wipe it out.
        for (int x = 0; x < kFrameWidth; x += 2) target.depth[row * kFrameWidth + x] = INT32_MIN;
    }
    // Coordinates carry 8 fractional bits, so 10 * 256 is map position 10. The ends are the same
    // for every width, so narrow spans take larger strides through the maps: the first coordinate
    // covers 290 texels, about 18 per pixel at width 16 but only 0.24 at width 1200.
    MapSpanEnd l{0, int32_t(kDepthClear16_16) - 1, 10 * 256, 20 * 256, 100 * 256, 200 * 256};
    MapSpanEnd r{width, l.z24_8, 300 * 256, 80 * 256, 400 * 256, 250 * 256};
    for (auto _ : state) {
        Span(row, l, r, maps().highlight.data(), maps().texture.data(), target);
        // Both ends fall together, which keeps the depth level across the span.
        --l.z24_8;
        --r.z24_8;
        benchmark::ClobberMemory();
    }
    // Items are pixels covered, including those the depth test rejects.
    state.SetItemsProcessed(state.iterations() * width);
}

void BM_DoubleTextureSpan4Wide(benchmark::State& state) {
    doubleTextureSpanBench<doubleTextureSpan>(state);
}
void BM_DoubleTextureSpanScalar(benchmark::State& state) {
    doubleTextureSpanBench<doubleTextureSpanScalar>(state);
}
// ArgsProduct pairs each width with both depth patterns, six runs per span.
BENCHMARK(BM_DoubleTextureSpan4Wide)->ArgsProduct({{16, 256, 1200}, {0, 1}});
BENCHMARK(BM_DoubleTextureSpanScalar)->ArgsProduct({{16, 256, 1200}, {0, 1}});

// A face of about 31,000 pixels with every attribute varying.
constexpr int16_t kXs[3] = {400, 660, 470}, kYs[3] = {180, 260, 440};
constexpr uint16_t kUs[3] = {20, 300, 120}, kVs[3] = {40, 90, 400};
constexpr uint16_t kNus[3] = {100, 400, 250}, kNvs[3] = {150, 200, 450};

// Depths run from 32767 down to -32767, 65,535 triangles between clears. The reset comes at
// -32768, before that depth is drawn, so the counter never steps below the int16_t range. The
// refill is left out of the timing.
template <typename Draw>
void triangleBench(benchmark::State& state, Draw draw) {
    RenderTarget target = clearedTarget();
    int16_t z = 32767;
    for (auto _ : state) {
        draw(z, target);
        if (--z == -32768) {
            state.PauseTiming();
            target = clearedTarget();
            z = 32767;
            state.ResumeTiming();
        }
        benchmark::ClobberMemory();
    }
}

void BM_GouraudTexturedTriangle(benchmark::State& state) {
    triangleBench(state, [](int16_t z, RenderTarget t) {
        GouraudTexturedVertex v[3];
        // The vertices are rebuilt in every iteration because the depth changes, and that small
        // cost is part of the time. The colours are (0, 255, 120), (80, 165, 180) and (160, 75,
        // 240), so each channel varies and stays within 0 to 255.
        for (int k = 0; k < 3; ++k) {
            v[k] = {packScreenPoint(kXs[k], kYs[k]),
                    z,
                    uint16_t(80 * k),
                    uint16_t(255 - 90 * k),
                    uint16_t(120 + 60 * k),
                    kUs[k],
                    kVs[k]};
        }
        drawGouraudTexturedTriangle(v, maps().texture.data(), t);
    });
}
void BM_DoubleTextureTriangle(benchmark::State& state) {
    triangleBench(state, [](int16_t z, RenderTarget t) {
        // This drawer takes the same vertex type as the bump drawer and gets the same values, so
        // the two runs differ only in the drawer and its second map.
        BumpVertex v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = {packScreenPoint(kXs[k], kYs[k]), z, kUs[k], kVs[k], kNus[k], kNvs[k]};
        }
        drawDoubleTextureTriangle(v, maps().highlight.data(), maps().texture.data(), t);
    });
}
void BM_BumpTriangle(benchmark::State& state) {
    triangleBench(state, [](int16_t z, RenderTarget t) {
        BumpVertex v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = {packScreenPoint(kXs[k], kYs[k]), z, kUs[k], kVs[k], kNus[k], kNvs[k]};
        }
        drawBumpTriangle(v, maps().highlight.data(), maps().heights.data(), t);
    });
}
void BM_BumpTextureTriangle(benchmark::State& state) {
    triangleBench(state, [](int16_t z, RenderTarget t) {
        // This vertex has room for a third coordinate pair, which repeats the first one.
        BumpTextureVertex v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = {packScreenPoint(kXs[k], kYs[k]),
                    z,
                    kUs[k],
                    kVs[k],
                    kNus[k],
                    kNvs[k],
                    kUs[k],
                    kVs[k]};
        }
        drawBumpTextureTriangle(v, maps().highlight.data(), maps().heights.data(),
                                maps().texture.data(), t);
    });
}
BENCHMARK(BM_GouraudTexturedTriangle);
BENCHMARK(BM_DoubleTextureTriangle);
BENCHMARK(BM_BumpTriangle);
BENCHMARK(BM_BumpTextureTriangle);

}  // namespace

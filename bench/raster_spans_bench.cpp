// The Gouraud, textured and flat spans, 4-wide against their scalar twins, on rows of
// 1000 pixels that all pass the depth test; then one mid-size triangle per drawer.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "raster/spans.h"
#include "raster/triangles.h"

namespace {

constexpr int kSpanWidth = 1000;
// Every sweep over the rows (or every triangle) is one depth unit nearer than the last;
// after this many the buffer is cleared again, outside the timing.
constexpr int kLevels = 1000;

void clearTarget(uint32_t depthBits) {
    std::fill_n(frameBuffer(), kFramePixels, 0u);
    std::fill_n(depthBuffer(), kFramePixels, int32_t(depthBits));
}

// Calls draw(y, level) for rows 0 .. state.range(0) - 1 in turn, one row per iteration:
// a band of 16 rows stays in the cache, all 675 rows measure the whole frame.
template <typename Draw>
void sweepRows(benchmark::State& state, uint32_t clearDepth, Draw draw) {
    clearTarget(clearDepth);
    int rows = int(state.range(0));
    int y = 0, level = 0;
    for (auto _ : state) {
        draw(y, level);
        if (++y < rows) continue;
        y = 0;
        if (++level < kLevels) continue;
        state.PauseTiming();
        clearTarget(clearDepth);
        level = 0;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSpanWidth);
}

const uint32_t* benchMap() {
    static uint32_t texels[kTexMapTexels];
    for (int i = 0; i < kTexMapTexels; ++i) texels[i] = uint32_t(i) * 2654435761u;
    return texels;
}

template <auto Span>
void gouraudRows(benchmark::State& state) {
    sweepRows(state, kDepthClear16_16, [](int y, int level) {
        int32_t z24_8 = (20000 - level) * 256;
        Span(y, GouraudEnd{100, z24_8, 10, 250, 30},
             GouraudEnd{100 + kSpanWidth, z24_8 + 500 * 256, 240, 5, 200}, frameTarget());
    });
}

template <auto Span>
void texturedRows(benchmark::State& state) {
    static const uint32_t* map = benchMap();
    sweepRows(state, kDepthClear16_16, [](int y, int level) {
        int32_t z24_8 = (20000 - level) * 256;
        Span(y, TexturedEnd{100, 0, 100 * 256, z24_8},
             TexturedEnd{100 + kSpanWidth, 511 * 256, 160 * 256, z24_8 + 500 * 256}, map,
             frameTarget());
    });
}

template <auto Span>
void flatRows(benchmark::State& state) {
    sweepRows(state, kDepthClear16_16, [](int y, int level) {
        int32_t z16_16 = (4000 - level) * 65536;
        Span(y, 0x336699, FlatEnd{100, z16_16}, FlatEnd{100 + kSpanWidth, z16_16 + 500 * 65536},
             frameTarget());
    });
}

template <auto Span>
void flatFloatRows(benchmark::State& state) {
    sweepRows(state, kDepthClearFloat, [](int y, int level) {
        float z = 4000.0f - float(level);
        Span(y, 0x336699, FlatFloatEnd{100, z}, FlatFloatEnd{100 + kSpanWidth, z + 500.0f},
             frameTarget());
    });
}

void BM_GouraudSpan(benchmark::State& s) {
    gouraudRows<gouraudSpan>(s);
}
void BM_GouraudSpanScalar(benchmark::State& s) {
    gouraudRows<gouraudSpanScalar>(s);
}
void BM_TexturedSpan(benchmark::State& s) {
    texturedRows<texturedSpan>(s);
}
void BM_TexturedSpanScalar(benchmark::State& s) {
    texturedRows<texturedSpanScalar>(s);
}
void BM_FlatSpan(benchmark::State& s) {
    flatRows<flatSpan>(s);
}
void BM_FlatSpanScalar(benchmark::State& s) {
    flatRows<flatSpanScalar>(s);
}
void BM_FlatSpanFloatDepth(benchmark::State& s) {
    flatFloatRows<flatSpanFloatDepth>(s);
}
void BM_FlatSpanFloatDepthScalar(benchmark::State& s) {
    flatFloatRows<flatSpanFloatDepthScalar>(s);
}
BENCHMARK(BM_GouraudSpan)->Arg(16)->Arg(kFrameHeight);
BENCHMARK(BM_GouraudSpanScalar)->Arg(16)->Arg(kFrameHeight);
BENCHMARK(BM_TexturedSpan)->Arg(16)->Arg(kFrameHeight);
BENCHMARK(BM_TexturedSpanScalar)->Arg(16)->Arg(kFrameHeight);
BENCHMARK(BM_FlatSpan)->Arg(16)->Arg(kFrameHeight);
BENCHMARK(BM_FlatSpanScalar)->Arg(16)->Arg(kFrameHeight);
BENCHMARK(BM_FlatSpanFloatDepth)->Arg(16)->Arg(kFrameHeight);
BENCHMARK(BM_FlatSpanFloatDepthScalar)->Arg(16)->Arg(kFrameHeight);

// A triangle of about 20,000 pixels with three different corners, drawn one depth unit
// nearer per iteration. `draw(corners, level)` draws it.
constexpr ScreenPoint kCorners[3] = {packScreenPoint(500, 200), packScreenPoint(700, 260),
                                     packScreenPoint(560, 420)};
constexpr int16_t kCornerDepths[3] = {3000, 3400, 3200};

template <typename Draw>
void repeatTriangle(benchmark::State& state, uint32_t clearDepth, Draw draw) {
    clearTarget(clearDepth);
    int level = 0;
    for (auto _ : state) {
        draw(level);
        if (++level < kLevels) continue;
        state.PauseTiming();
        clearTarget(clearDepth);
        level = 0;
        state.ResumeTiming();
    }
}

int16_t depthAt(int corner, int level) {
    return int16_t(kCornerDepths[corner] - level);
}

void BM_GouraudTriangle(benchmark::State& state) {
    repeatTriangle(state, kDepthClear16_16, [](int level) {
        GouraudVertex v[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = {kCorners[i], depthAt(i, level), uint16_t(40 + 90 * i), uint16_t(200 - 60 * i),
                    uint16_t(10 + 100 * i)};
        }
        drawGouraudTriangle(v, frameTarget());
    });
}

void BM_TexturedTriangle(benchmark::State& state) {
    static const uint32_t* map = benchMap();
    repeatTriangle(state, kDepthClear16_16, [](int level) {
        TexturedVertex v[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = {kCorners[i], depthAt(i, level), uint16_t(20 + 200 * i),
                    uint16_t(480 - 150 * i)};
        }
        drawTexturedTriangle(v, map, frameTarget());
    });
}

void BM_FlatTriangle(benchmark::State& state) {
    repeatTriangle(state, kDepthClear16_16, [](int level) {
        FlatVertex v[3];
        for (int i = 0; i < 3; ++i) v[i] = {kCorners[i], depthAt(i, level)};
        drawFlatTriangle(v, 0x336699, frameTarget());
    });
}

void BM_FlatTriangleFloatDepth(benchmark::State& state) {
    repeatTriangle(state, kDepthClearFloat, [](int level) {
        FlatFloatVertex v[3];
        for (int i = 0; i < 3; ++i) v[i] = {kCorners[i], float(depthAt(i, level)) + 0.3f};
        drawFlatTriangleFloatDepth(v, 0x336699, frameTarget());
    });
}

BENCHMARK(BM_GouraudTriangle);
BENCHMARK(BM_TexturedTriangle);
BENCHMARK(BM_FlatTriangle);
BENCHMARK(BM_FlatTriangleFloatDepth);

}  // namespace

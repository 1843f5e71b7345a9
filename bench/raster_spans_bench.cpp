// The Gouraud, textured and flat spans, 4-wide against their scalar twins, on rows of
// 1000 pixels that all pass the depth test; then a large and a small triangle per drawer
// against its row-by-row twin.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "raster/spans.h"
#include "raster/triangles.h"

namespace {

// The spans start at column 100 and end before 1100, inside the frame's width.
constexpr int kSpanWidth = 1000;
// Every sweep over the rows (or every triangle) is one depth unit nearer than the last;
// after this many the buffer is cleared again, outside the timing.
constexpr int kLevels = 1000;

// The depth is passed as raw bits because the integer buffer also holds float depths; the caller
// picks the pattern that suits its drawer.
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
        // The level rises only after a whole sweep, so no row is drawn twice at one depth. With 16
        // rows a clear comes every 16,000 iterations, with 675 rows every 675,000.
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

// The multiplier is odd, so the products, which wrap at 32 bits, differ for every texel. Each call
// fills the table again with the same values; callers keep the pointer in a static to avoid that.
const uint32_t* benchMap() {
    static uint32_t texels[kMapTexels];
    for (int i = 0; i < kMapTexels; ++i) texels[i] = uint32_t(i) * 2654435761u;
    return texels;
}

template <auto Span>
void gouraudRows(benchmark::State& state) {
    sweepRows(state, kDepthClear16_16, [](int y, int level) {
        // With 8 fractional bits, a level is 256 raw steps, one whole depth unit. Level 0 runs
        // from depth 20000 to 20500 across the row and level 999 from 19001 to 19501. Both ends
        // move by the same amount, so every pixel gets nearer by one unit whatever its place in
        // the row.
        int32_t z24_8 = (20000 - level) * 256;
        Span(y, GouraudEnd{100, z24_8, 10, 250, 30},
             GouraudEnd{100 + kSpanWidth, z24_8 + 500 * 256, 240, 5, 200}, frameTarget());
    });
}

template <auto Span>
void texturedRows(benchmark::State& state) {
    // Set before sweepRows starts its loop, so filling the map is never timed. Being static, it
    // can also be used by the lambda without a capture.
    static const uint32_t* map = benchMap();
    sweepRows(state, kDepthClear16_16, [](int y, int level) {
        int32_t z24_8 = (20000 - level) * 256;
        // The fields are positional and the depth comes last here, unlike in GouraudEnd. The first
        // map coordinate goes from 0 to 511 and the second from 100 to 160, so a pixel moves about
        // half a texel along the first.
        Span(y, TexturedEnd{100, 0, 100 * 256, z24_8},
             TexturedEnd{100 + kSpanWidth, 511 * 256, 160 * 256, z24_8 + 500 * 256}, map,
             frameTarget());
    });
}

template <auto Span>
void flatRows(benchmark::State& state) {
    sweepRows(state, kDepthClear16_16, [](int y, int level) {
        // Here a depth unit is 65536 raw steps. The largest value, 4500 * 65536 = 294,912,000,
        // fits in int32_t; a depth of 32768 or more would overflow.
        int32_t z16_16 = (4000 - level) * 65536;
        Span(y, FlatEnd{100, z16_16}, FlatEnd{100 + kSpanWidth, z16_16 + 500 * 65536}, 0x336699,
             frameTarget());
    });
}

template <auto Span>
void flatFloatRows(benchmark::State& state) {
    sweepRows(state, kDepthClearFloat, [](int y, int level) {
        // Whole numbers of this size are exact in a float, so each level is exactly one unit
        // nearer. The buffer must be cleared with the float pattern, since the fixed-point one
        // would be read as an unrelated number.
        float z = 4000.0f - float(level);
        Span(y, FlatFloatEnd{100, z}, FlatFloatEnd{100 + kSpanWidth, z + 500.0f}, 0x336699,
             frameTarget());
    });
}

// BENCHMARK reports the text of the name it is given, so each instantiation gets a plainly named
// wrapper.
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

// Triangles drawn one depth unit nearer per iteration: one of about 20,000 pixels, and
// one of about 60 pixels over 10 rows, the size of a face of the dense torus, where the
// per-face and per-row set-up dominate. Each drawer runs against its row-by-row twin.
// Arguments: 0 the large triangle, 1 the small one.
constexpr ScreenPoint kLargeCorners[3] = {packScreenPoint(500, 200), packScreenPoint(700, 260),
                                          packScreenPoint(560, 420)};
// The corners give an area of (12 * 10 - 3 * 3) / 2 = 55.5 pixels; the large triangle's give (200
// * 220 - 60 * 60) / 2 = 20,200.
constexpr ScreenPoint kSmallCorners[3] = {packScreenPoint(500, 200), packScreenPoint(512, 203),
                                          packScreenPoint(503, 210)};
constexpr int16_t kCornerDepths[3] = {3000, 3400, 3200};

// Gives the drawer its corners and a level that rises with each triangle, so every draw lands on
// the same pixels one unit nearer. After 1000 triangles the buffers are cleared untimed and the
// level starts again at 0. An iteration is one triangle, so the reported time is the cost per
// face.
template <typename Draw>
void repeatTriangle(benchmark::State& state, uint32_t clearDepth, Draw draw) {
    const ScreenPoint* corners = state.range(0) == 0 ? kLargeCorners : kSmallCorners;
    clearTarget(clearDepth);
    int level = 0;
    for (auto _ : state) {
        draw(corners, level);
        if (++level < kLevels) continue;
        state.PauseTiming();
        clearTarget(clearDepth);
        level = 0;
        state.ResumeTiming();
    }
}

// All corners drop by the same level, so the triangle keeps its slope. At level 999 the nearest
// corner is at 3000 - 999 = 2001, well inside int16_t.
int16_t depthAt(int corner, int level) {
    return int16_t(kCornerDepths[corner] - level);
}

template <auto Draw>
void gouraudTriangle(benchmark::State& state) {
    repeatTriangle(state, kDepthClear16_16, [](const ScreenPoint* corners, int level) {
        GouraudVertex v[3];
        for (int i = 0; i < 3; ++i) {
            // The corners get the colours (40, 200, 10), (130, 140, 110) and (220, 80, 210), so
            // each channel has a slope of its own and stays below 256.
            v[i] = {corners[i], depthAt(i, level), uint16_t(40 + 90 * i), uint16_t(200 - 60 * i),
                    uint16_t(10 + 100 * i)};
        }
        Draw(v, frameTarget());
    });
}

template <auto Draw>
void texturedTriangle(benchmark::State& state) {
    static const uint32_t* map = benchMap();
    repeatTriangle(state, kDepthClear16_16, [](const ScreenPoint* corners, int level) {
        TexturedVertex v[3];
        for (int i = 0; i < 3; ++i) {
            // Map coordinates are whole texels here, without the 8 fractional bits of the span
            // ends: (20, 480), (220, 330) and (420, 180).
            v[i] = {corners[i], depthAt(i, level), uint16_t(20 + 200 * i), uint16_t(480 - 150 * i)};
        }
        Draw(v, map, frameTarget());
    });
}

template <auto Draw>
void flatTriangle(benchmark::State& state) {
    repeatTriangle(state, kDepthClear16_16, [](const ScreenPoint* corners, int level) {
        FlatVertex v[3];
        for (int i = 0; i < 3; ++i) v[i] = {corners[i], depthAt(i, level)};
        Draw(v, 0x336699, frameTarget());
    });
}

template <auto Draw>
void flatTriangleFloatDepth(benchmark::State& state) {
    repeatTriangle(state, kDepthClearFloat, [](const ScreenPoint* corners, int level) {
        FlatFloatVertex v[3];
        // The added 0.3 gives the corners depths that are not whole numbers, such as 3000.3, while
        // levels still lie one unit apart.
        for (int i = 0; i < 3; ++i) v[i] = {corners[i], float(depthAt(i, level)) + 0.3f};
        Draw(v, 0x336699, frameTarget());
    });
}

void BM_GouraudTriangle(benchmark::State& s) {
    gouraudTriangle<drawGouraudTriangle>(s);
}
void BM_GouraudTriangleScalar(benchmark::State& s) {
    gouraudTriangle<drawGouraudTriangleScalar>(s);
}
void BM_TexturedTriangle(benchmark::State& s) {
    texturedTriangle<drawTexturedTriangle>(s);
}
void BM_TexturedTriangleScalar(benchmark::State& s) {
    texturedTriangle<drawTexturedTriangleScalar>(s);
}
void BM_FlatTriangle(benchmark::State& s) {
    flatTriangle<drawFlatTriangle>(s);
}
void BM_FlatTriangleScalar(benchmark::State& s) {
    flatTriangle<drawFlatTriangleScalar>(s);
}
void BM_FlatTriangleFloatDepth(benchmark::State& s) {
    flatTriangleFloatDepth<drawFlatTriangleFloatDepth>(s);
}
void BM_FlatTriangleFloatDepthScalar(benchmark::State& s) {
    flatTriangleFloatDepth<drawFlatTriangleFloatDepthScalar>(s);
}
// The argument is labelled "small", so small:0 in the output is the large triangle and small:1 the
// small one.
BENCHMARK(BM_GouraudTriangle)->Arg(0)->Arg(1)->ArgName("small");
BENCHMARK(BM_GouraudTriangleScalar)->Arg(0)->Arg(1)->ArgName("small");
BENCHMARK(BM_TexturedTriangle)->Arg(0)->Arg(1)->ArgName("small");
BENCHMARK(BM_TexturedTriangleScalar)->Arg(0)->Arg(1)->ArgName("small");
BENCHMARK(BM_FlatTriangle)->Arg(0)->Arg(1)->ArgName("small");
BENCHMARK(BM_FlatTriangleScalar)->Arg(0)->Arg(1)->ArgName("small");
BENCHMARK(BM_FlatTriangleFloatDepth)->Arg(0)->Arg(1)->ArgName("small");
BENCHMARK(BM_FlatTriangleFloatDepthScalar)->Arg(0)->Arg(1)->ArgName("small");

}  // namespace

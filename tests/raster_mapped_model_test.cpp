// The map-combining drawers against a plain model of their rules: spans against their
// pixel-by-pixel twins (one pixel at a time with 64-bit and scalar single-precision
// divisions), and triangles walked one row at a time, each row handed to the drawer's own
// span. The drawers take many shortcuts (faces
// ordered by side, rows in groups of four, heights read a word at a time, divisions in other
// precisions proven exact); this is where they must all land on the same bits.
#include <emmintrin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <utility>

#include "tests/raster_mapped_fixture.h"

using namespace mapped_test;

namespace {

// ---- Spans ----------------------------------------------------------------------------------

int32_t wrapAdd(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}
// A span end: column and N 24.8 values, depth first.
template <int N>
struct ModelEnd {
    int x;
    int32_t value[N];
};

// The drawers' spans with model ends.
void gouraudTexturedSpanOf(int y, const ModelEnd<6>& a, const ModelEnd<6>& b, const Maps& m,
                           RenderTarget t) {
    auto end = [](const ModelEnd<6>& e) {
        const int32_t* v = e.value;
        return GouraudTexturedSpanEnd{e.x, v[0], v[1], v[2], v[3], v[4], v[5]};
    };
    gouraudTexturedSpan(y, end(a), end(b), m.texture.data(), t);
}
MapSpanEnd mapSpanEndOf(const ModelEnd<5>& e) {
    const int32_t* v = e.value;
    return {e.x, v[0], v[1], v[2], v[3], v[4]};
}
void doubleTextureSpanOf(int y, const ModelEnd<5>& a, const ModelEnd<5>& b, const Maps& m,
                         RenderTarget t) {
    doubleTextureSpan(y, mapSpanEndOf(a), mapSpanEndOf(b), m.highlight.data(), m.texture.data(), t);
}
void bumpSpanOf(int y, const ModelEnd<5>& a, const ModelEnd<5>& b, const Maps& m, RenderTarget t) {
    bumpSpan(y, mapSpanEndOf(a), mapSpanEndOf(b), m.highlight.data(), m.heights.data(), t);
}
void bumpTextureSpanOf(int y, const ModelEnd<7>& a, const ModelEnd<7>& b, const Maps& m,
                       RenderTarget t) {
    auto end = [](const ModelEnd<7>& e) {
        const int32_t* v = e.value;
        return BumpTextureSpanEnd{e.x, v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    };
    bumpTextureSpan(y, end(a), end(b), m.highlight.data(), m.heights.data(), m.texture.data(), t);
}

// Their pixel-by-pixel twins with model ends.
void gouraudTexturedTwinOf(int y, const ModelEnd<6>& a, const ModelEnd<6>& b, const Maps& m,
                           RenderTarget t) {
    auto end = [](const ModelEnd<6>& e) {
        const int32_t* v = e.value;
        return GouraudTexturedSpanEnd{e.x, v[0], v[1], v[2], v[3], v[4], v[5]};
    };
    gouraudTexturedSpanScalar(y, end(a), end(b), m.texture.data(), t);
}
void doubleTextureTwinOf(int y, const ModelEnd<5>& a, const ModelEnd<5>& b, const Maps& m,
                         RenderTarget t) {
    doubleTextureSpanScalar(y, mapSpanEndOf(a), mapSpanEndOf(b), m.highlight.data(),
                            m.texture.data(), t);
}
void bumpTwinOf(int y, const ModelEnd<5>& a, const ModelEnd<5>& b, const Maps& m, RenderTarget t) {
    bumpSpanScalar(y, mapSpanEndOf(a), mapSpanEndOf(b), m.highlight.data(), m.heights.data(), t);
}
void bumpTextureTwinOf(int y, const ModelEnd<7>& a, const ModelEnd<7>& b, const Maps& m,
                       RenderTarget t) {
    auto end = [](const ModelEnd<7>& e) {
        const int32_t* v = e.value;
        return BumpTextureSpanEnd{e.x, v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    };
    bumpTextureSpanScalar(y, end(a), end(b), m.highlight.data(), m.heights.data(), m.texture.data(),
                          t);
}

void fillRandomly(Frame& a, Frame& b, std::mt19937& rng, int32_t depthLimit) {
    for (int i = 0; i < kFramePixels; ++i) {
        a.pixels[i] = b.pixels[i] = rng();
        a.depth[i] = b.depth[i] = int32_t(rng() % uint32_t(depthLimit));
    }
}

// Where the two frames first differ in rows first .. last, as "column,row"; empty when they
// are equal there.
std::string firstDifference(const Frame& a, const Frame& b, int first = 0,
                            int last = kFrameHeight - 1) {
    for (int i = std::max(first, 0) * kFrameWidth;
         i < (std::min(last, kFrameHeight - 1) + 1) * kFrameWidth; ++i) {
        if (a.pixels[i] != b.pixels[i] || a.depth[i] != b.depth[i]) {
            return std::to_string(i % kFrameWidth) + "," + std::to_string(i / kFrameWidth);
        }
    }
    return "";
}

// Random spans of every width, clipped and not, over random depths so that groups of four
// pass in part; coordinates mostly inside the maps (along their first and last rows and
// columns too, where height neighbours wrap) and sometimes anywhere.
template <int N, typename Span, typename Model>
void expectSpansMatchModel(Span span, Model model, uint32_t seed) {
    Maps maps;
    maps.randomise(seed);
    std::mt19937 rng(seed + 1);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto value = [&](int k) -> int32_t {
        switch (uniform(0, 7)) {
            case 0:
                return int32_t(rng());
            case 1:  // near the first or last row or column of a map
                return uniform(0, 1) ? uniform(-512, 3 * 256) : uniform(509 * 256, 513 * 256);
            case 2:  // colours within their channel
                return uniform(0, 255 * 256);
            default:
                return k == 0 ? uniform(0, 1 << 20) : uniform(0, 512 * 256);
        }
    };
    Frame drawn, modelled;
    for (int trial = 0; trial < 3000; ++trial) {
        if (trial % 300 == 0) {
            ASSERT_EQ(firstDifference(drawn, modelled), "") << "before trial " << trial;
            fillRandomly(drawn, modelled, rng, 1 << 20);
        }
        int y = uniform(0, 19) == 0 ? uniform(-2, kFrameHeight + 1) : uniform(0, kFrameHeight - 1);
        int width = uniform(0, 2) == 0 ? uniform(0, 1300) : uniform(0, 40);
        ModelEnd<N> a, b;
        a.x = uniform(0, 4) == 0 ? uniform(-1400, 1300) : uniform(-20, 1150);
        b.x = a.x + width;
        if (uniform(0, 19) == 0) {  // columns as far out as a 24.8 position reaches
            a.x = uniform(-(1 << 23), 1 << 23);
            b.x = uniform(0, 1) ? uniform(-(1 << 23), 1 << 23) : uniform(-10, 1210);
        }
        for (int k = 0; k < N; ++k) {
            a.value[k] = value(k);
            b.value[k] = uniform(0, 3) == 0 ? value(k) : wrapAdd(a.value[k], uniform(-3000, 3000));
        }
        if (uniform(0, 1)) std::swap(a, b);
        span(y, a, b, maps, drawn.target());
        model(y, a, b, maps, modelled.target());
        // A span touches its own row only.
        ASSERT_EQ(firstDifference(drawn, modelled, y - 1, y + 1), "") << "trial " << trial;
    }
}

TEST(RasterMappedModel, GouraudTexturedSpanMatchesItsRules) {
    expectSpansMatchModel<6>(gouraudTexturedSpanOf, gouraudTexturedTwinOf, 41);
}
TEST(RasterMappedModel, DoubleTextureSpanMatchesItsRules) {
    expectSpansMatchModel<5>(doubleTextureSpanOf, doubleTextureTwinOf, 43);
}
TEST(RasterMappedModel, BumpSpanMatchesItsRules) {
    expectSpansMatchModel<5>(bumpSpanOf, bumpTwinOf, 45);
}
TEST(RasterMappedModel, BumpTextureSpanMatchesItsRules) {
    expectSpansMatchModel<7>(bumpTextureSpanOf, bumpTextureTwinOf, 47);
}

// A long row of a bump span whose height texels run along the map's first row, then its last:
// every group of four meets neighbours that wrap.
TEST(RasterMappedModel, BumpRowsAlongTheWrappingMapRows) {
    Maps maps;
    maps.randomise(49);
    for (int32_t tv : {0, 100, 511 * 256, 511 * 256 + 255}) {
        for (int32_t tu : {0, 509 * 256}) {
            ModelEnd<5> a{3, {1000, tu, tv, 200 * 256, 300 * 256}};
            ModelEnd<5> b{603, {1000, tu + 600 * 256, tv, 250 * 256, 260 * 256}};
            Frame drawn, modelled;
            bumpSpanOf(7, a, b, maps, drawn.target());
            bumpTwinOf(7, a, b, maps, modelled.target());
            EXPECT_EQ(firstDifference(drawn, modelled), "") << tu << " " << tv;
            bumpTextureSpanOf(7, {a.x, {1000, tu, tv, 200 * 256, 300 * 256, 5, 6}},
                              {b.x, {1000, tu + 600 * 256, tv, 250 * 256, 260 * 256, 7, 8}}, maps,
                              drawn.target());
            bumpTextureTwinOf(7, {a.x, {1000, tu, tv, 200 * 256, 300 * 256, 5, 6}},
                              {b.x, {1000, tu + 600 * 256, tv, 250 * 256, 260 * 256, 7, 8}}, maps,
                              modelled.target());
            EXPECT_EQ(firstDifference(drawn, modelled), "") << tu << " " << tv;
        }
    }
}

// ---- Triangles ------------------------------------------------------------------------------

// A vertex in model terms: position, then the values its span ends carry after the column,
// depth first, each a 16-bit whole number.
template <int N>
struct ModelVertex {
    int16_t x, y;
    int32_t value[N];
};

// Per-row steps of an edge: column first, then the N values.
template <int N>
using EdgeSteps = void (*)(const ModelVertex<N>& from, const ModelVertex<N>& to, int dy,
                           int32_t step[N + 1]);

int32_t diff16(int32_t from, int32_t to) {
    return int16_t(to - from);
}

// Every step a truncating integer division of a 24.8 difference; column and depth
// differences are 16-bit.
template <int N>
void truncatingSteps(const ModelVertex<N>& from, const ModelVertex<N>& to, int dy,
                     int32_t step[N + 1]) {
    step[0] = diff16(from.x, to.x) * 256 / dy;
    step[1] = diff16(from.value[0], to.value[0]) * 256 / dy;
    for (int k = 1; k < N; ++k) step[k + 1] = (to.value[k] - from.value[k]) * 256 / dy;
}
// Column and depth as above; the coordinates round(delta * (255 * r)), r the processor's
// reciprocal estimate of dy, in single precision.
void reciprocalSteps(const ModelVertex<5>& from, const ModelVertex<5>& to, int dy,
                     int32_t step[6]) {
    truncatingSteps<5>(from, to, dy, step);
    __m128 scale = _mm_mul_ss(_mm_set_ss(255.0f), _mm_rcp_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), dy)));
    for (int k = 1; k < 5; ++k) {
        __m128 delta = _mm_cvtsi32_ss(_mm_setzero_ps(), to.value[k] - from.value[k]);
        step[k + 1] = _mm_cvtss_si32(_mm_mul_ss(delta, scale));
    }
}
// All eight round(delta / (dy / 255)) in single precision; column and depth deltas 16-bit.
void per255Steps(const ModelVertex<7>& from, const ModelVertex<7>& to, int dy, int32_t step[8]) {
    __m128 rowsPer255 = _mm_div_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), dy), _mm_set_ss(255.0f));
    for (int k = 0; k < 8; ++k) {
        int32_t delta = k == 0   ? diff16(from.x, to.x)
                        : k == 1 ? diff16(from.value[0], to.value[0])
                                 : to.value[k - 1] - from.value[k - 1];
        step[k] = _mm_cvtss_si32(_mm_div_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), delta), rowsPer255));
    }
}

// Orders the vertices by the exchange sequence, skips faces wholly left or above, and walks
// the long edge against the upper and then the lower edge through every row y1 .. y3 - 1,
// handing each row to span(y, a, b) with the ends at the row.
template <int N, typename Span>
void modelTriangle(ModelVertex<N> v1, ModelVertex<N> v2, ModelVertex<N> v3, EdgeSteps<N> steps,
                   Span span) {
    for (;;) {
        if (v1.y > v2.y) std::swap(v1, v2);
        if (v2.y > v3.y) {
            std::swap(v2, v3);
            continue;
        }
        break;
    }
    if ((v1.x < 0 && v2.x < 0 && v3.x < 0) || (v1.y < 0 && v2.y < 0 && v3.y < 0)) return;
    struct Edge {
        int32_t value[N + 1], step[N + 1];  // column first
    };
    auto edge = [&](const ModelVertex<N>& from, const ModelVertex<N>& to) {
        Edge e{};
        e.value[0] = from.x * 256;
        for (int k = 0; k < N; ++k) e.value[k + 1] = from.value[k] * 256;
        if (int dy = to.y - from.y; dy != 0) steps(from, to, dy, e.step);
        return e;
    };
    auto end = [](const Edge& e) {
        ModelEnd<N> out;
        out.x = e.value[0] >> 8;
        for (int k = 0; k < N; ++k) out.value[k] = e.value[k + 1];
        return out;
    };
    auto walk = [&](Edge& a, Edge& b, int from, int to) {
        for (int y = from; y < to; ++y) {
            span(y, end(a), end(b));
            for (int k = 0; k <= N; ++k) {
                a.value[k] = wrapAdd(a.value[k], a.step[k]);
                b.value[k] = wrapAdd(b.value[k], b.step[k]);
            }
        }
    };
    Edge longEdge = edge(v1, v3), otherEdge = edge(v1, v2);
    walk(longEdge, otherEdge, v1.y, v2.y);
    otherEdge = edge(v2, v3);
    walk(longEdge, otherEdge, v2.y, v3.y);
}

// Faces of every kind the frame loop meets and some it never does: small ones of a dense
// mesh, large ones with long rows, ones across every border of the frame, ones deeper than
// 32767, and ones anywhere in 16 bits.
struct FaceMaker {
    std::mt19937 rng;
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Positions and depths of three corners, in x, y, z order.
    std::array<std::array<int16_t, 3>, 3> corners(int kind) {
        std::array<std::array<int16_t, 3>, 3> c;
        int cx = uniform(-50, 1250), cy = uniform(-50, 725), cz = uniform(200, 3000);
        int size = kind == 0 ? 12 : kind == 1 ? 400 : kind == 2 ? 2500 : 0;
        for (auto& corner : c) {
            if (kind == 3) {  // deeper than 32767
                corner = {int16_t(uniform(0, 1199)), int16_t(uniform(0, 674)),
                          int16_t(uniform(-32768, 32767))};
            } else if (kind == 4) {
                corner = {int16_t(rng()), int16_t(rng()), int16_t(rng())};
            } else {
                corner = {int16_t(cx + uniform(-size, size)), int16_t(cy + uniform(-size, size)),
                          int16_t(cz + uniform(-50, 50))};
            }
        }
        if (uniform(0, 5) == 0) c[1][1] = c[uniform(0, 1) * 2][1];  // a flat top or bottom
        return c;
    }
    // A coordinate: mostly inside the map, sometimes anywhere in 16 bits.
    int32_t coordinate(int limit) {
        return uniform(0, 9) == 0 ? uniform(0, 65535) : uniform(0, limit);
    }
};

template <int N, typename Draw, typename Span>
void expectTrianglesMatchModel(int kind, uint32_t seed, EdgeSteps<N> steps, Draw draw, Span span,
                               int32_t (*value)(FaceMaker&, int k)) {
    Maps maps;
    maps.randomise(seed);
    FaceMaker faces{std::mt19937(seed + 1)};
    Frame drawn, modelled;
    fillRandomly(drawn, modelled, faces.rng, kind == 3 ? 1 << 22 : 1200 * 256);
    for (int face = 0; face < (kind == 0 ? 600 : kind == 4 ? 60 : 120); ++face) {
        auto c = faces.corners(kind);
        ModelVertex<N> v[3];
        for (int k = 0; k < 3; ++k) {
            v[k].x = c[k][0];
            v[k].y = c[k][1];
            v[k].value[0] = c[k][2];
            for (int a = 1; a < N; ++a) v[k].value[a] = value(faces, a);
        }
        draw(v, maps, drawn.target());
        modelTriangle<N>(v[0], v[1], v[2], steps,
                         [&](int y, const ModelEnd<N>& a, const ModelEnd<N>& b) {
                             span(y, a, b, maps, modelled.target());
                         });
        // A face touches its own rows only; the whole frames are compared now and then.
        int top = std::min({v[0].y, v[1].y, v[2].y}), bottom = std::max({v[0].y, v[1].y, v[2].y});
        if (face % 50 != 0) {
            ASSERT_EQ(firstDifference(drawn, modelled, top, bottom), "")
                << "kind " << kind << " face " << face;
        } else {
            ASSERT_EQ(firstDifference(drawn, modelled), "") << "kind " << kind << " face " << face;
        }
    }
}

// The drawers with model vertices.
void drawGouraudTexturedOf(const ModelVertex<6> v[3], const Maps& m, RenderTarget t) {
    GouraudTexturedVertex g[3];
    for (int k = 0; k < 3; ++k) {
        const int32_t* a = v[k].value;  // z, b, g, r, u, v
        g[k] = {packScreenPoint(v[k].x, v[k].y),
                int16_t(a[0]),
                uint16_t(a[3]),
                uint16_t(a[2]),
                uint16_t(a[1]),
                uint16_t(a[4]),
                uint16_t(a[5])};
    }
    drawGouraudTexturedTriangle(g, m.texture.data(), t);
}
BumpVertex bumpVertexOf(const ModelVertex<5>& v) {
    const int32_t* a = v.value;  // z, tu, tv, nu, nv
    return {packScreenPoint(v.x, v.y),
            int16_t(a[0]),
            uint16_t(a[1]),
            uint16_t(a[2]),
            uint16_t(a[3]),
            uint16_t(a[4])};
}
void drawDoubleTextureOf(const ModelVertex<5> v[3], const Maps& m, RenderTarget t) {
    BumpVertex b[3] = {bumpVertexOf(v[0]), bumpVertexOf(v[1]), bumpVertexOf(v[2])};
    drawDoubleTextureTriangle(b, m.highlight.data(), m.texture.data(), t);
}
void drawBumpOf(const ModelVertex<5> v[3], const Maps& m, RenderTarget t) {
    BumpVertex b[3] = {bumpVertexOf(v[0]), bumpVertexOf(v[1]), bumpVertexOf(v[2])};
    drawBumpTriangle(b, m.highlight.data(), m.heights.data(), t);
}
void drawBumpTextureOf(const ModelVertex<7> v[3], const Maps& m, RenderTarget t) {
    BumpTextureVertex b[3];
    for (int k = 0; k < 3; ++k) {
        const int32_t* a = v[k].value;  // z, hu, hv, nu, nv, tu, tv
        b[k] = {packScreenPoint(v[k].x, v[k].y),
                int16_t(a[0]),
                uint16_t(a[1]),
                uint16_t(a[2]),
                uint16_t(a[3]),
                uint16_t(a[4]),
                uint16_t(a[5]),
                uint16_t(a[6])};
    }
    drawBumpTextureTriangle(b, m.highlight.data(), m.heights.data(), m.texture.data(), t);
}

// Channels mostly 0..255 (any 16 bits now and then), coordinates as FaceMaker gives them.
int32_t gouraudTexturedValue(FaceMaker& f, int k) {
    return k <= 3 ? (f.uniform(0, 19) == 0 ? f.uniform(0, 65535) : f.uniform(0, 255))
                  : f.coordinate(512);
}
int32_t mapValue(FaceMaker& f, int k) {
    return f.coordinate(k <= 2 ? 512 : 510);  // tu, tv, then nu, nv
}
int32_t bumpTextureValue(FaceMaker& f, int k) {
    return f.coordinate(k == 3 || k == 4 ? 510 : 512);
}

class MappedModelTriangles : public ::testing::TestWithParam<int> {};

std::string faceKindName(const ::testing::TestParamInfo<int>& info) {
    static const char* const kKinds[] = {"SmallFaces", "LargeFaces", "AcrossTheBorders",
                                         "DeepFaces", "AnywhereIn16Bits"};
    return kKinds[info.param];
}

INSTANTIATE_TEST_SUITE_P(RasterMapped, MappedModelTriangles, ::testing::Values(0, 1, 2, 3, 4),
                         faceKindName);

TEST_P(MappedModelTriangles, GouraudTexturedMatchesItsRowsOneByOne) {
    expectTrianglesMatchModel<6>(GetParam(), 51, truncatingSteps<6>, drawGouraudTexturedOf,
                                 gouraudTexturedSpanOf, gouraudTexturedValue);
}
TEST_P(MappedModelTriangles, DoubleTextureMatchesItsRowsOneByOne) {
    expectTrianglesMatchModel<5>(GetParam(), 53, reciprocalSteps, drawDoubleTextureOf,
                                 doubleTextureSpanOf, mapValue);
}
TEST_P(MappedModelTriangles, BumpMatchesItsRowsOneByOne) {
    expectTrianglesMatchModel<5>(GetParam(), 55, reciprocalSteps, drawBumpOf, bumpSpanOf, mapValue);
}
TEST_P(MappedModelTriangles, BumpTextureMatchesItsRowsOneByOne) {
    expectTrianglesMatchModel<7>(GetParam(), 57, per255Steps, drawBumpTextureOf, bumpTextureSpanOf,
                                 bumpTextureValue);
}

}  // namespace

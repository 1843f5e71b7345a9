// Textured triangle: affine map coordinates, whole texels copied, 24.8 depth.
#include <utility>

#include "raster/span_lanes.h"
#include "raster/spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// Edges step column, map coordinates and depth, all in 24.8, fractions kept. This is the
// reference walk, one attribute at a time.
struct ReferenceTexturedEdge {
    EdgeValue x24_8, u24_8, v24_8, z24_8;

    static ReferenceTexturedEdge between(const TexturedVertex& from, const TexturedVertex& to) {
        int32_t rows = rowsBetween(from, to);
        auto along = [rows](int32_t start, int32_t end) {
            return edgeValue(start, end, rows, kOne24_8);
        };
        return {along(screenX(from.p), screenX(to.p)), along(from.u, to.u), along(from.v, to.v),
                along(from.z, to.z)};
    }
    void advance() {
        x24_8.advance();
        u24_8.advance();
        v24_8.advance();
        z24_8.advance();
    }
    TexturedEnd end() const {
        return {floor24_8(x24_8.value), u24_8.value, v24_8.value, z24_8.value};
    }
};

// Interpolated coordinates stay between the vertices', so faces whose coordinates all
// lie inside the map sample only inside it; any other face is not drawn.
bool insideMap(const TexturedVertex v[3]) {
    for (int i = 0; i < 3; ++i) {
        if (v[i].u >= kMapSize || v[i].v >= kMapSize) return false;
    }
    return true;
}

// u, v and depth at the first visited pixel and per pixel, all 24.8.
struct TexturedRun {
    int32_t u24_8, v24_8, z24_8;
    int32_t uStep24_8, vStep24_8, zStep24_8;
};
TexturedRun texturedRun(const TexturedEnd& left, const TexturedEnd& right, const RowRun& run) {
    int32_t du = spanStep(left.u24_8, right.u24_8, run.width);
    int32_t dv = spanStep(left.v24_8, right.v24_8, run.width);
    int32_t dz = spanStep(left.z24_8, right.z24_8, run.width);
    return {advancedBy(left.u24_8, du, run.clipped),
            advancedBy(left.v24_8, dv, run.clipped),
            advancedBy(left.z24_8, dz, run.clipped),
            du,
            dv,
            dz};
}

// The texels at four lanes of 24.8 coordinates: four indices at once, moved out two at
// a time, then four fetches.
inline __m128i fetchTexels(const uint32_t* map, __m128i u24_8, __m128i v24_8) {
    __m128i index = texelIndices(u24_8, v24_8);
    uint64_t pair01 = uint64_t(_mm_cvtsi128_si64(index));
    uint64_t pair23 = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
    auto texel = [map](uint64_t i) { return _mm_cvtsi32_si128(int32_t(map[i])); };
    __m128i texel01 = _mm_unpacklo_epi32(texel(uint32_t(pair01)), texel(pair01 >> 32));
    __m128i texel23 = _mm_unpacklo_epi32(texel(uint32_t(pair23)), texel(pair23 >> 32));
    return _mm_unpacklo_epi64(texel01, texel23);
}

struct TexturedLanes {
    __m128i u24_8, v24_8, z24_8;
    __m128i uGroupStep, vGroupStep, zGroupStep;
    const uint32_t* map;

    TexturedLanes(const TexturedRun& s, const uint32_t* texels)
        : u24_8(integerLanes(s.u24_8, s.uStep24_8)),
          v24_8(integerLanes(s.v24_8, s.vStep24_8)),
          z24_8(integerLanes(s.z24_8, s.zStep24_8)),
          uGroupStep(integerGroupStep(s.uStep24_8)),
          vGroupStep(integerGroupStep(s.vStep24_8)),
          zGroupStep(integerGroupStep(s.zStep24_8)),
          map(texels) {}
    __m128i nearer(__m128i stored) const { return nearerInteger(z24_8, stored); }
    __m128i depth() const { return z24_8; }
    __m128i pixels() const { return fetchTexels(map, u24_8, v24_8); }
    void advance() {
        u24_8 = _mm_add_epi32(u24_8, uGroupStep);
        v24_8 = _mm_add_epi32(v24_8, vGroupStep);
        z24_8 = _mm_add_epi32(z24_8, zGroupStep);
    }
    static bool nearerOne(int32_t depth, int32_t stored) { return nearerInteger(depth, stored); }
};

// The fast path keeps u, v and depth of an edge or a span end in one vector, lanes u,
// v, z (the fourth unused), all 24.8. It needs every difference of two ends to fit 32
// bits, which holds for all faces: their values stay between the vertices', 16-bit
// numbers times 256.
struct TexturedEdgeLayout {
    using Vertex = TexturedVertex;
    static __m128i lanes(const Vertex& v) { return _mm_setr_epi32(v.u, v.v, v.z, 0); }
};
using TexturedEdge = LaneEdge<TexturedEdgeLayout>;

struct TexturedRowLanes {
    AttributeLanes uvz;
    const uint32_t* map;

    __m128i nearer(__m128i stored) const { return nearerInteger(uvz.c, stored); }
    __m128i depth() const { return uvz.c; }
    __m128i pixels() const { return fetchTexels(map, uvz.a, uvz.b); }
    void advance() { uvz.advance(); }
    static bool nearerOne(int32_t depth, int32_t stored) { return nearerInteger(depth, stored); }
};

// One pixel from an end's lanes u, v, z: one texel read.
struct OnePixelTextured {
    __m128i uvz;
    const uint32_t* map;

    __m128i depth() const { return _mm_shuffle_epi32(uvz, _MM_SHUFFLE(2, 2, 2, 2)); }
    __m128i pixels() const {
        uint32_t u = uint32_t(_mm_cvtsi128_si32(uvz));
        uint32_t v = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(uvz, _MM_SHUFFLE(1, 1, 1, 1))));
        return _mm_cvtsi32_si128(int32_t(map[texelIndex(u, v)]));
    }
    static bool nearerOne(int32_t depth, int32_t stored) { return nearerInteger(depth, stored); }
};

// Row y between two ends, each its column and its lanes u, v, z. The per-pixel
// increments are the lane differences over the width; the left clip advances every
// lane by its increment times the columns cut off, modulo 2^32.
[[gnu::always_inline]] inline void texturedRow(int32_t y, int32_t xa, __m128i a, int32_t xb,
                                               __m128i b, const uint32_t* map,
                                               RenderTarget target) {
    RowRun run;
    if (!orderedRowRun(y, xa, a, xb, b, target, run)) return;
    if (run.width == 1) return drawOnePixel(run, OnePixelTextured{a, map});
    __m128i step = rowLaneSteps(a, b, run);
    if (run.clipped > 0) a = advanceLanes(a, step, run.clipped);
    drawLanes(run, TexturedRowLanes{AttributeLanes(a, step), map});
}

// Ends whose every difference fits 32 bits take the fast path.
bool fitsLanes(const TexturedEnd& e) {
    constexpr int32_t kLimit = 1 << 30;
    auto inside = [](int32_t v) { return v > -kLimit && v < kLimit; };
    return inside(e.u24_8) && inside(e.v24_8) && inside(e.z24_8);
}
__m128i endLanes(const TexturedEnd& e) {
    return _mm_setr_epi32(e.u24_8, e.v24_8, e.z24_8, 0);
}

}  // namespace

void texturedSpan(int32_t y, const TexturedEnd& a, const TexturedEnd& b, const uint32_t* map,
                  RenderTarget target) {
    if (!rowInFrame(y)) return;
    if (fitsLanes(a) && fitsLanes(b)) {
        texturedRow(y, a.x, endLanes(a), b.x, endLanes(b), map, target);
        return;
    }
    TexturedEnd left = a, right = b;
    RowRun run;
    if (!beginSpan(y, left, right, target, run)) return;
    drawLanes(run, TexturedLanes(texturedRun(left, right, run), map));
}

void texturedSpanScalar(int32_t y, const TexturedEnd& a, const TexturedEnd& b, const uint32_t* map,
                        RenderTarget target) {
    TexturedEnd left = a, right = b;
    RowRun run;
    if (!beginSpan(y, left, right, target, run)) return;
    TexturedRun s = texturedRun(left, right, run);
    int32_t u = s.u24_8, v = s.v24_8, z = s.z24_8;
    for (int32_t i = 0; i < run.count; ++i) {
        if (z < run.depth[i]) {
            run.pixels[i] = map[texelIndex(u, v)];
            run.depth[i] = z;
        }
        u = wrapAdd(u, s.uStep24_8);
        v = wrapAdd(v, s.vStep24_8);
        z = wrapAdd(z, s.zStep24_8);
    }
}

void drawTexturedTriangle(const TexturedVertex v[3], const uint32_t* map, RenderTarget target) {
    if (!insideMap(v)) return;
    walkVisibleRows<TexturedEdge>(
        v, target.rows,
        [&] [[gnu::always_inline]] (int32_t y, const TexturedEdge& a, const TexturedEdge& b) {
            texturedRow(y, floor24_8(a.x24_8), a.lanes24_8, floor24_8(b.x24_8), b.lanes24_8, map,
                        target);
        });
}

void drawTexturedTriangleScalar(const TexturedVertex v[3], const uint32_t* map,
                                RenderTarget target) {
    if (!insideMap(v)) return;
    walkTriangle<ReferenceTexturedEdge>(v,
                                        [&](int32_t y, const TexturedEnd& a, const TexturedEnd& b) {
                                            texturedSpanScalar(y, a, b, map, target);
                                        });
}

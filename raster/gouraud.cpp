// Gouraud triangle: colour channels interpolated between the vertices, 24.8 depth.
#include <algorithm>

#include "raster/span_lanes.h"
#include "raster/spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// Edges step column, depth and channels, all in 24.8; span ends keep only whole channels.
// This is the reference walk, one attribute at a time.
struct ReferenceGouraudEdge {
    EdgeValue x24_8, z24_8;
    EdgeValue r24_8, g24_8, b24_8;

    static ReferenceGouraudEdge between(const GouraudVertex& from, const GouraudVertex& to) {
        int32_t rows = rowsBetween(from, to);
        auto along = [rows](int32_t start, int32_t end) {
            return edgeValue(start, end, rows, kOne24_8);
        };
        return {along(screenX(from.p), screenX(to.p)), along(from.z, to.z), along(from.r, to.r),
                along(from.g, to.g), along(from.b, to.b)};
    }
    void advance() {
        x24_8.advance();
        z24_8.advance();
        r24_8.advance();
        g24_8.advance();
        b24_8.advance();
    }
    GouraudEnd end() const {
        return {floor24_8(x24_8.value), z24_8.value, floor24_8(r24_8.value), floor24_8(g24_8.value),
                floor24_8(b24_8.value)};
    }
};

// One channel across a span: its 24.8 value at the first visited pixel and per pixel.
struct ChannelRun {
    int32_t value24_8;
    int32_t step24_8;
};
// The left clip moves a whole channel by the whole part of its advance, so the channel
// at column 0 is rounded down to a unit like a span end.
ChannelRun channelRun(int32_t left, int32_t right, const RowRun& run) {
    int32_t step = spanStep(left, right, run.width, kOne24_8);
    int32_t whole = int32_t(left + ((int64_t(step) * run.clipped) >> kFrac24_8));
    return {wrapMul(whole, kOne24_8), step};
}

struct GouraudRun {
    int32_t z24_8, zStep24_8;
    ChannelRun r, g, b;
};
GouraudRun gouraudRun(const GouraudEnd& left, const GouraudEnd& right, const RowRun& run) {
    int32_t zStep = spanStep(left.z24_8, right.z24_8, run.width);
    return {advancedBy(left.z24_8, zStep, run.clipped), zStep, channelRun(left.r, right.r, run),
            channelRun(left.g, right.g, run), channelRun(left.b, right.b, run)};
}

// A 24.8 channel as a byte: its whole part read as unsigned (so a channel a fraction
// below zero shows as 255) and saturated.
constexpr uint32_t channelByte(int32_t channel24_8) {
    return std::min<uint32_t>(uint32_t(channel24_8) >> kFrac24_8, 255);
}
constexpr uint32_t gouraudPixel(int32_t r24_8, int32_t g24_8, int32_t b24_8) {
    return kOpaque | channelByte(r24_8) << 16 | channelByte(g24_8) << 8 | channelByte(b24_8);
}

// Whole channels (0 .. 2^24 - 1) saturate to bytes on packing, then interleave as B, G,
// R, 0xFF.
inline __m128i gouraudPixels(__m128i red, __m128i green, __m128i blue) {
    __m128i blueRed = _mm_packs_epi32(blue, red);
    __m128i greenAlpha = _mm_packs_epi32(green, _mm_set1_epi32(0xFF));
    __m128i bgPairs = _mm_unpacklo_epi16(blueRed, greenAlpha);  // b0 g0 b1 g1 ...
    __m128i raPairs = _mm_unpackhi_epi16(blueRed, greenAlpha);  // r0 a0 r1 a1 ...
    return _mm_packus_epi16(_mm_unpacklo_epi32(bgPairs, raPairs),
                            _mm_unpackhi_epi32(bgPairs, raPairs));
}

struct ChannelLanes {
    __m128i value24_8, groupStep24_8;
    explicit ChannelLanes(ChannelRun c)
        : value24_8(integerLanes(c.value24_8, c.step24_8)),
          groupStep24_8(integerGroupStep(c.step24_8)) {}
    void advance() { value24_8 = _mm_add_epi32(value24_8, groupStep24_8); }
    __m128i whole() const { return _mm_srli_epi32(value24_8, kFrac24_8); }
};

struct GouraudLanes {
    __m128i z24_8, zGroupStep24_8;
    ChannelLanes r, g, b;

    explicit GouraudLanes(const GouraudRun& s)
        : z24_8(integerLanes(s.z24_8, s.zStep24_8)),
          zGroupStep24_8(integerGroupStep(s.zStep24_8)),
          r(s.r),
          g(s.g),
          b(s.b) {}
    __m128i nearer(__m128i stored) const { return nearerInteger(z24_8, stored); }
    __m128i depth() const { return z24_8; }
    __m128i pixels() const { return gouraudPixels(r.whole(), g.whole(), b.whole()); }
    void advance() {
        z24_8 = _mm_add_epi32(z24_8, zGroupStep24_8);
        r.advance();
        g.advance();
        b.advance();
    }
    static bool nearerOne(int32_t depth, int32_t stored) { return nearerInteger(depth, stored); }
};

// The fast path keeps the three channels and the depth of an edge, a span end or a
// pixel in one vector, lanes b, g, r, z, all 24.8: the order of a pixel's bytes, with
// depth where the constant top byte goes. It needs every difference of two ends to fit
// 32 bits, which holds for all faces: their values stay between the vertices', 16-bit
// numbers times 256.
//
// At a span end a channel keeps only its whole part (value & ~0xFF is its floor times
// 256); depth keeps its fraction.
inline __m128i wholeChannels(__m128i bgrz24_8) {
    return _mm_and_si128(bgrz24_8, _mm_setr_epi32(~0xFF, ~0xFF, ~0xFF, -1));
}

// An edge steps blue, green, red and depth in one vector.
struct GouraudEdgeLayout {
    using Vertex = GouraudVertex;
    static __m128i lanes(const Vertex& v) { return _mm_setr_epi32(v.b, v.g, v.r, v.z); }
};
using GouraudEdge = LaneEdge<GouraudEdgeLayout>;

// Four pixels: depth in lanes of its own, and each pixel's lanes b, g, r, z in a vector of
// its own. The channels (0 .. 2^24 - 1 whole) saturate to bytes on packing and land in
// place; what depth packs to on top is overwritten by 0xFF once the bytes are packed, so
// the row need not mask its four vectors apart from depth.
struct GouraudRowLanes {
    __m128i z, zGroupStep;
    __m128i p0, p1, p2, p3, groupStep;

    GouraudRowLanes(__m128i first, __m128i step) {
        p0 = first;
        p1 = _mm_add_epi32(p0, step);
        p2 = _mm_add_epi32(p1, step);
        p3 = _mm_add_epi32(p2, step);
        __m128i rz01 = _mm_unpackhi_epi32(p0, p1);  // r0 r1 z0 z1
        __m128i rz23 = _mm_unpackhi_epi32(p2, p3);  // r2 r3 z2 z3
        z = _mm_unpackhi_epi64(rz01, rz23);
        groupStep = _mm_slli_epi32(step, 2);
        zGroupStep = _mm_shuffle_epi32(groupStep, _MM_SHUFFLE(3, 3, 3, 3));
    }
    __m128i nearer(__m128i stored) const { return nearerInteger(z, stored); }
    __m128i depth() const { return z; }
    __m128i pixels() const {
        __m128i words01 =
            _mm_packs_epi32(_mm_srli_epi32(p0, kFrac24_8), _mm_srli_epi32(p1, kFrac24_8));
        __m128i words23 =
            _mm_packs_epi32(_mm_srli_epi32(p2, kFrac24_8), _mm_srli_epi32(p3, kFrac24_8));
        return _mm_or_si128(_mm_packus_epi16(words01, words23), _mm_set1_epi32(int32_t(kOpaque)));
    }
    void advance() {
        z = _mm_add_epi32(z, zGroupStep);
        p0 = _mm_add_epi32(p0, groupStep);
        p1 = _mm_add_epi32(p1, groupStep);
        p2 = _mm_add_epi32(p2, groupStep);
        p3 = _mm_add_epi32(p3, groupStep);
    }
    static bool nearerOne(int32_t depth, int32_t stored) { return nearerInteger(depth, stored); }
};

// Row y between two ends, each its column and its lanes b, g, r, z with whole channels.
// The per-pixel increments are the lane differences over the width; the left clip moves
// depth by its whole advance and each channel by the whole part of its advance (the
// advance is smaller than the span's own difference, so it fits 32 bits).
[[gnu::always_inline]] inline void gouraudRow(int32_t y, int32_t xa, __m128i a, int32_t xb,
                                              __m128i b, RenderTarget target) {
    RowRun run;
    if (!orderedRowRun(y, xa, a, xb, b, target, run)) return;
    if (run.width == 1) return drawOnePixel(run, GouraudRowLanes(a, _mm_setzero_si128()));
    __m128i step = rowLaneSteps(a, b, run);
    if (run.clipped > 0) {
        a = _mm_add_epi32(a, wholeChannels(mulLow32(step, _mm_set1_epi32(run.clipped))));
    }
    drawLanes(run, GouraudRowLanes(a, step));
}

// Ends whose every difference fits 32 bits take the fast path.
bool fitsLanes(const GouraudEnd& e) {
    constexpr int32_t kDepthLimit = 1 << 30, kChannelLimit = 1 << 22;
    auto inside = [](int32_t v, int32_t limit) { return v > -limit && v < limit; };
    return inside(e.z24_8, kDepthLimit) && inside(e.r, kChannelLimit) &&
           inside(e.g, kChannelLimit) && inside(e.b, kChannelLimit);
}
__m128i endLanes(const GouraudEnd& e) {
    return _mm_setr_epi32(e.b * kOne24_8, e.g * kOne24_8, e.r * kOne24_8, e.z24_8);
}

}  // namespace

void gouraudSpan(int32_t y, const GouraudEnd& a, const GouraudEnd& b, RenderTarget target) {
    if (!rowInFrame(y)) return;
    if (fitsLanes(a) && fitsLanes(b)) {
        gouraudRow(y, a.x, endLanes(a), b.x, endLanes(b), target);
        return;
    }
    GouraudEnd left = a, right = b;
    RowRun run;
    if (!beginSpan(y, left, right, target, run)) return;
    drawLanes(run, GouraudLanes(gouraudRun(left, right, run)));
}

void gouraudSpanScalar(int32_t y, const GouraudEnd& a, const GouraudEnd& b, RenderTarget target) {
    GouraudEnd left = a, right = b;
    RowRun run;
    if (!beginSpan(y, left, right, target, run)) return;
    GouraudRun s = gouraudRun(left, right, run);
    int32_t z = s.z24_8, r = s.r.value24_8, g = s.g.value24_8, bl = s.b.value24_8;
    for (int32_t i = 0; i < run.count; ++i) {
        if (z < run.depth[i]) {
            run.pixels[i] = gouraudPixel(r, g, bl);
            run.depth[i] = z;
        }
        z = wrapAdd(z, s.zStep24_8);
        r = wrapAdd(r, s.r.step24_8);
        g = wrapAdd(g, s.g.step24_8);
        bl = wrapAdd(bl, s.b.step24_8);
    }
}

void drawGouraudTriangle(const GouraudVertex v[3], RenderTarget target) {
    walkVisibleRows<GouraudEdge>(
        v, target.rows,
        [&] [[gnu::always_inline]] (int32_t y, const GouraudEdge& a, const GouraudEdge& b) {
            gouraudRow(y, floor24_8(a.x24_8), wholeChannels(a.lanes24_8), floor24_8(b.x24_8),
                       wholeChannels(b.lanes24_8), target);
        });
}

void drawGouraudTriangleScalar(const GouraudVertex v[3], RenderTarget target) {
    walkTriangle<ReferenceGouraudEdge>(
        v, [&](int32_t y, GouraudEnd a, GouraudEnd b) { gouraudSpanScalar(y, a, b, target); });
}

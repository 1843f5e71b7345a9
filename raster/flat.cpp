// Flat triangles: one colour per face, depth in 16.16 fixed point or in floats.
#include <bit>
#include <utility>

#include "raster/span_lanes.h"
#include "raster/spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// Edges step the column in 24.8 and the depth in 16.16. This and the float-depth edge
// below are the reference walks, one attribute at a time.
struct ReferenceFlatEdge {
    EdgeValue x24_8;
    EdgeValue z16_16;

    static ReferenceFlatEdge between(const FlatVertex& from, const FlatVertex& to) {
        int32_t rows = rowsBetween(from, to);
        return {edgeValue(screenX(from.p), screenX(to.p), rows, kOne24_8),
                edgeValue(from.z, to.z, rows, kOne16_16)};
    }
    void advance() {
        x24_8.advance();
        z16_16.advance();
    }
    FlatEnd end() const { return {floor24_8(x24_8.value), z16_16.value}; }
};

// Float-depth edges step the column in 24.8 and the depth as a float, each row's sum
// rounded to a float.
struct ReferenceFlatFloatEdge {
    EdgeValue x24_8;
    float z;
    float zStep;

    static ReferenceFlatFloatEdge between(const FlatFloatVertex& from, const FlatFloatVertex& to) {
        int32_t rows = rowsBetween(from, to);
        // Divided in double and rounded to a float once.
        float zStep = rows == 0 ? 0.0f : float((double(to.z) - double(from.z)) / rows);
        return {edgeValue(screenX(from.p), screenX(to.p), rows, kOne24_8), from.z, zStep};
    }
    void advance() {
        x24_8.advance();
        z += zStep;
    }
    FlatFloatEnd end() const { return {floor24_8(x24_8.value), z}; }
};

// A flat span's 16.16 depth at the first visited pixel and its increment per pixel.
struct FlatDepth {
    int32_t z16_16;
    int32_t step16_16;
};
FlatDepth flatDepth(const FlatEnd& left, const FlatEnd& right, const RowRun& run) {
    int32_t step = spanStep(left.z16_16, right.z16_16, run.width);
    return {advancedBy(left.z16_16, step, run.clipped), step};
}

// A float span's depth at the first visited pixel and its increment per pixel, both
// worked out in double and rounded to a float once.
struct FloatDepth {
    float z;
    float step;
};
FloatDepth floatDepth(float left, float right, int32_t width, int32_t clipped) {
    float step = float((double(right) - double(left)) / width);
    float z = left;
    if (clipped > 0) z = float(double(left) + double(step) * clipped);
    return {z, step};
}

struct FlatLanes {
    __m128i colour;
    __m128i z16_16;
    __m128i groupStep16_16;

    __m128i nearer(__m128i stored) const { return nearerInteger(z16_16, stored); }
    __m128i depth() const { return z16_16; }
    __m128i pixels() const { return colour; }
    void advance() { z16_16 = _mm_add_epi32(z16_16, groupStep16_16); }
    static bool nearerOne(int32_t depth, int32_t stored) { return nearerInteger(depth, stored); }
};

// Depth lanes are floats, compared with the stored bits read as floats.
struct FloatLanes {
    __m128i colour;
    __m128 z;
    __m128 groupStep;

    static FloatLanes start(uint32_t colour, FloatDepth d) {
        __m128 laneOffsets = _mm_mul_ps(_mm_set1_ps(d.step), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
        return {_mm_set1_epi32(int32_t(colour)), _mm_add_ps(_mm_set1_ps(d.z), laneOffsets),
                _mm_set1_ps(d.step * 4.0f)};
    }
    __m128i nearer(__m128i stored) const {
        return _mm_castps_si128(_mm_cmplt_ps(z, _mm_castsi128_ps(stored)));
    }
    __m128i depth() const { return _mm_castps_si128(z); }
    __m128i pixels() const { return colour; }
    void advance() { z = _mm_add_ps(z, groupStep); }
    static bool nearerOne(int32_t depth, int32_t stored) {
        return std::bit_cast<float>(depth) < std::bit_cast<float>(stored);
    }
};

// The fast walk: an edge's column in 24.8 and depth in 16.16, both increments from one
// reciprocal of the edge's height.
struct FlatEdge : EdgeColumn {
    int32_t z16_16, zStep16_16;

    static FlatEdge between(const FlatVertex& from, const FlatVertex& to) {
        // -32768 .. 32767 times 65536 fits 32 bits.
        int32_t z16_16 = from.z * kOne16_16;
        int32_t rows = rowsBetween(from, to);
        if (rows == 0) return {at(from.p), z16_16, 0};
        double reciprocal = divisionReciprocal(rows);
        return {along(from.p, to.p, reciprocal), z16_16,
                divideTruncating((int64_t(to.z) - from.z) * kOne16_16, reciprocal)};
    }
    void advance() {
        EdgeColumn::advance();
        z16_16 = wrapAdd(z16_16, zStep16_16);
    }
    void skip(int32_t rows) {
        EdgeColumn::skip(rows);
        z16_16 = advancedBy(z16_16, zStep16_16, rows);
    }
};

// Row y between two ends, each its column and 16.16 depth; any 32-bit depths.
[[gnu::always_inline]] inline void flatRow(int32_t y, int32_t xa, int32_t za, int32_t xb,
                                           int32_t zb, __m128i colour, RenderTarget target) {
    RowRun run;
    if (!orderedRowRun(y, xa, za, xb, zb, target, run)) return;
    if (run.width == 1) return drawOnePixel(run, FlatLanes{colour, _mm_cvtsi32_si128(za), {}});
    int32_t step = divideTruncating(int64_t(zb) - za, divisionReciprocal(run.width));
    int32_t z = advancedBy(za, step, run.clipped);
    drawShortOrLanes(run, FlatLanes{colour, integerLanes(z, step), integerGroupStep(step)});
}

// The fast float walk: the column in 24.8 from a reciprocal, the depth a float summed
// row by row (so rows above the frame are summed one by one too).
struct FlatFloatEdge : EdgeColumn {
    float z, zStep;

    static FlatFloatEdge between(const FlatFloatVertex& from, const FlatFloatVertex& to) {
        int32_t rows = rowsBetween(from, to);
        if (rows == 0) return {at(from.p), from.z, 0.0f};
        // Divided in double and rounded to a float once.
        return {along(from.p, to.p, divisionReciprocal(rows)), from.z,
                float((double(to.z) - double(from.z)) / rows)};
    }
    void advance() {
        EdgeColumn::advance();
        z += zStep;
    }
    void skip(int32_t rows) {
        EdgeColumn::skip(rows);
        for (int32_t i = 0; i < rows; ++i) z += zStep;
    }
};

[[gnu::always_inline]] inline void flatFloatRow(int32_t y, int32_t xa, float za, int32_t xb,
                                                float zb, uint32_t colour, RenderTarget target) {
    RowRun run;
    if (!orderedRowRun(y, xa, za, xb, zb, target, run)) return;
    if (run.width == 1) {
        return drawOnePixel(run,
                            FloatLanes{_mm_cvtsi32_si128(int32_t(colour)), _mm_set_ss(za), {}});
    }
    drawShortOrLanes(run, FloatLanes::start(colour, floatDepth(za, zb, run.width, run.clipped)));
}

}  // namespace

void flatSpan(int32_t y, const FlatEnd& a, const FlatEnd& b, uint32_t colour, RenderTarget target) {
    if (!rowInFrame(y)) return;
    flatRow(y, a.x, a.z16_16, b.x, b.z16_16, _mm_set1_epi32(int32_t(colour | kOpaque)), target);
}

void flatSpanScalar(int32_t y, const FlatEnd& a, const FlatEnd& b, uint32_t colour,
                    RenderTarget target) {
    FlatEnd left = a, right = b;
    RowRun run;
    if (!beginSpan(y, left, right, target, run)) return;
    FlatDepth d = flatDepth(left, right, run);
    uint32_t pixel = colour | kOpaque;
    int32_t z = d.z16_16;
    for (int32_t i = 0; i < run.count; ++i, z = wrapAdd(z, d.step16_16)) {
        if (z >= run.depth[i]) continue;
        run.pixels[i] = pixel;
        run.depth[i] = z;
    }
}

void flatSpanFloatDepth(int32_t y, const FlatFloatEnd& a, const FlatFloatEnd& b, uint32_t colour,
                        RenderTarget target) {
    if (!rowInFrame(y)) return;
    flatFloatRow(y, a.x, a.z, b.x, b.z, colour | kOpaque, target);
}

void flatSpanFloatDepthScalar(int32_t y, const FlatFloatEnd& a, const FlatFloatEnd& b,
                              uint32_t colour, RenderTarget target) {
    FlatFloatEnd left = a, right = b;
    RowRun run;
    if (!beginSpan(y, left, right, target, run)) return;
    FloatDepth d = floatDepth(left.z, right.z, run.width, run.clipped);
    uint32_t pixel = colour | kOpaque;
    // Pixel i takes lane i mod 4, which moves on by four increments after every use.
    float lane[4];
    for (int k = 0; k < 4; ++k) lane[k] = d.z + d.step * float(k);
    float groupStep = d.step * 4.0f;
    for (int32_t i = 0; i < run.count; ++i) {
        float& z = lane[i % 4];
        if (z < std::bit_cast<float>(run.depth[i])) {
            run.pixels[i] = pixel;
            run.depth[i] = std::bit_cast<int32_t>(z);
        }
        z += groupStep;
    }
}

void drawFlatTriangle(const FlatVertex v[3], uint32_t colour, RenderTarget target) {
    __m128i pixels = _mm_set1_epi32(int32_t(colour | kOpaque));
    walkVisibleRows<FlatEdge>(
        v, target.rows,
        [&] [[gnu::always_inline]] (int32_t y, const FlatEdge& a, const FlatEdge& b) {
            flatRow(y, floor24_8(a.x24_8), a.z16_16, floor24_8(b.x24_8), b.z16_16, pixels, target);
        });
}

void drawFlatTriangleFloatDepth(const FlatFloatVertex v[3], uint32_t colour, RenderTarget target) {
    uint32_t pixel = colour | kOpaque;
    walkVisibleRows<FlatFloatEdge>(
        v, target.rows,
        [&] [[gnu::always_inline]] (int32_t y, const FlatFloatEdge& a, const FlatFloatEdge& b) {
            flatFloatRow(y, floor24_8(a.x24_8), a.z, floor24_8(b.x24_8), b.z, pixel, target);
        });
}

void drawFlatTriangleScalar(const FlatVertex v[3], uint32_t colour, RenderTarget target) {
    walkTriangle<ReferenceFlatEdge>(
        v, [&](int32_t y, FlatEnd a, FlatEnd b) { flatSpanScalar(y, a, b, colour, target); });
}

void drawFlatTriangleFloatDepthScalar(const FlatFloatVertex v[3], uint32_t colour,
                                      RenderTarget target) {
    walkTriangle<ReferenceFlatFloatEdge>(v, [&](int32_t y, FlatFloatEnd a, FlatFloatEnd b) {
        flatSpanFloatDepthScalar(y, a, b, colour, target);
    });
}

// Flat triangles: one colour per face, depth in 16.16 fixed point or in floats.
#include <bit>

#include "raster/span_lanes.h"
#include "raster/spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// Edges step the column in 24.8 and the depth in 16.16.
struct FlatEdge {
    EdgeValue x24_8;
    EdgeValue z16_16;

    static FlatEdge between(const FlatVertex& from, const FlatVertex& to) {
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
struct FlatFloatEdge {
    EdgeValue x24_8;
    float z;
    float zStep;

    static FlatFloatEdge between(const FlatFloatVertex& from, const FlatFloatVertex& to) {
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
FlatDepth flatDepth(const FlatEnd& left, const FlatEnd& right, const SpanRun& run) {
    int32_t step = spanStep(left.z16_16, right.z16_16, run.width);
    return {advancedBy(left.z16_16, step, run.clipped), step};
}

// A float span's depth at the first visited pixel and its increment per pixel, both
// worked out in double and rounded to a float once.
struct FloatDepth {
    float z;
    float step;
};
FloatDepth floatDepth(const FlatFloatEnd& left, const FlatFloatEnd& right, const SpanRun& run) {
    float step = float((double(right.z) - double(left.z)) / run.width);
    float z = left.z;
    if (run.clipped > 0) z = float(double(left.z) + double(step) * run.clipped);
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

}  // namespace

void flatSpan(int32_t y, uint32_t colour, FlatEnd a, FlatEnd b, RenderTarget target) {
    SpanRun run;
    if (!beginSpan(y, a, b, target, run)) return;
    FlatDepth d = flatDepth(a, b, run);
    drawLanes(run, FlatLanes{_mm_set1_epi32(int32_t(colour | kOpaque)),
                             integerLanes(d.z16_16, d.step16_16), integerGroupStep(d.step16_16)});
}

void flatSpanScalar(int32_t y, uint32_t colour, FlatEnd a, FlatEnd b, RenderTarget target) {
    SpanRun run;
    if (!beginSpan(y, a, b, target, run)) return;
    FlatDepth d = flatDepth(a, b, run);
    uint32_t pixel = colour | kOpaque;
    int32_t z = d.z16_16;
    for (int32_t i = 0; i < run.count; ++i, z = wrapAdd(z, d.step16_16)) {
        if (z >= run.depth[i]) continue;
        run.pixels[i] = pixel;
        run.depth[i] = z;
    }
}

void flatSpanFloatDepth(int32_t y, uint32_t colour, FlatFloatEnd a, FlatFloatEnd b,
                        RenderTarget target) {
    SpanRun run;
    if (!beginSpan(y, a, b, target, run)) return;
    drawLanes(run, FloatLanes::start(colour | kOpaque, floatDepth(a, b, run)));
}

void flatSpanFloatDepthScalar(int32_t y, uint32_t colour, FlatFloatEnd a, FlatFloatEnd b,
                              RenderTarget target) {
    SpanRun run;
    if (!beginSpan(y, a, b, target, run)) return;
    FloatDepth d = floatDepth(a, b, run);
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
    walkTriangle<FlatEdge>(
        v, [&](int32_t y, FlatEnd a, FlatEnd b) { flatSpan(y, colour, a, b, target); });
}

void drawFlatTriangleFloatDepth(const FlatFloatVertex v[3], uint32_t colour, RenderTarget target) {
    walkTriangle<FlatFloatEdge>(v, [&](int32_t y, FlatFloatEnd a, FlatFloatEnd b) {
        flatSpanFloatDepth(y, colour, a, b, target);
    });
}

void drawFlatTriangleScalar(const FlatVertex v[3], uint32_t colour, RenderTarget target) {
    walkTriangle<FlatEdge>(
        v, [&](int32_t y, FlatEnd a, FlatEnd b) { flatSpanScalar(y, colour, a, b, target); });
}

void drawFlatTriangleFloatDepthScalar(const FlatFloatVertex v[3], uint32_t colour,
                                      RenderTarget target) {
    walkTriangle<FlatFloatEdge>(v, [&](int32_t y, FlatFloatEnd a, FlatFloatEnd b) {
        flatSpanFloatDepthScalar(y, colour, a, b, target);
    });
}

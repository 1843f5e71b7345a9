// Bump and texture: the bump light times a texture texel, byte by byte.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "raster/bump_setup.h"
#include "raster/map_common.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// An edge's eight 24.8 values in two vectors, so that a row step is two additions.
struct BumpTextureEdge {
    __m128i xzh, xzhStep;  // column, depth, height-map u and v
    __m128i nt, ntStep;    // normal-map u and v, texture u and v

    void step() {
        xzh = _mm_add_epi32(xzh, xzhStep);
        nt = _mm_add_epi32(nt, ntStep);
    }
    void skip(int rows) {
        xzh = advanceLanes(xzh, xzhStep, rows);
        nt = advanceLanes(nt, ntStep, rows);
    }
};

// All eight values, column and depth included, step by round(delta / (dy / 255)), true
// single-precision divisions of whole-unit deltas giving 24.8 steps: each advances 255/256 of
// its slope per row from the exact vertex values, so an edge stops short of its lower vertex.
// Faces sharing the edge step it alike, from the same upper vertex, so they still meet.
[[gnu::always_inline]] inline BumpTextureEdge bumpTextureEdge(const BumpTextureVertex& from,
                                                              const BumpTextureVertex& to) {
    BumpTextureEdge e;
    __m128i fromH = _mm_setr_epi32(screenX(from.p), from.z, from.hu, from.hv);
    __m128i fromNt = _mm_setr_epi32(from.nu, from.nv, from.tu, from.tv);
    e.xzh = _mm_slli_epi32(fromH, kFrac24_8);
    e.nt = _mm_slli_epi32(fromNt, kFrac24_8);
    int dy = edgeRows(from, to);
    if (dy == 0) {
        e.xzhStep = e.ntStep = _mm_setzero_si128();
        return e;
    }
    __m128 rowsPer255 = _mm_div_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), dy), _mm_set_ss(255.0f));
    rowsPer255 = _mm_shuffle_ps(rowsPer255, rowsPer255, 0);
    __m128i deltaH = _mm_setr_epi32(diff16(screenX(from.p), screenX(to.p)), diff16(from.z, to.z),
                                    to.hu - from.hu, to.hv - from.hv);
    __m128i deltaNt = _mm_sub_epi32(_mm_setr_epi32(to.nu, to.nv, to.tu, to.tv), fromNt);
    e.xzhStep = roundedQuotients(deltaH, rowsPer255);
    e.ntStep = roundedQuotients(deltaNt, rowsPer255);
    return e;
}

// A crossing: integer column, then (anything, depth, hu, hv) and (nu, nv, tu, tv) in 24.8.
struct BumpTextureEnd {
    int x;
    __m128i xzh;
    __m128i nt;
};
BumpTextureEnd bumpTextureEnd(const BumpTextureEdge& e) {
    return {lane<0>(e.xzh) >> kFrac24_8, e.xzh, e.nt};
}
BumpTextureEnd bumpTextureEnd(const BumpTextureSpanEnd& e) {
    return {e.x, _mm_setr_epi32(0, e.z24_8, e.hu24_8, e.hv24_8),
            _mm_setr_epi32(e.nu24_8, e.nv24_8, e.tu24_8, e.tv24_8)};
}

// A row after ordering and clipping, every value given at its first pixel, waiting in
// memory where the pixel loop reads them as scalars.
struct BumpTextureRow {
    RowPixels pixels;
    alignas(16) uint32_t value[8];  // unused, depth, hu, hv, nu, nv, tu, tv
    alignas(16) uint32_t step[8];
};

// Orders and clips a row of the frame; all seven steps are single-precision quotients
// rounded to nearest.
[[gnu::always_inline]] inline void startRow(int y, const BumpTextureEnd& a, const BumpTextureEnd& b,
                                            BumpTextureRow& row) {
    RowOrder o = orderRow(a.x, b.x);
    int clipped;
    row.pixels = clipColumns(y, o, clipped);
    __m128 width = widthAsFloat(o.right - o.left);
    __m128i xzhStep = roundedQuotients(rightMinusLeft(o, a.xzh, b.xzh), width);
    __m128i ntStep = roundedQuotients(rightMinusLeft(o, a.nt, b.nt), width);
    __m128i xzh = leftLanes(o, a.xzh, b.xzh);
    __m128i nt = leftLanes(o, a.nt, b.nt);
    if (clipped != 0) {
        xzh = advanceLanes(xzh, xzhStep, clipped);
        nt = advanceLanes(nt, ntStep, clipped);
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(row.value), xzh);
    _mm_store_si128(reinterpret_cast<__m128i*>(row.value + 4), nt);
    _mm_store_si128(reinterpret_cast<__m128i*>(row.step), xzhStep);
    _mm_store_si128(reinterpret_cast<__m128i*>(row.step + 4), ntStep);
}

[[gnu::always_inline]] inline void bumpTexturePixels(const BumpTextureRow& row,
                                                     const uint32_t* highlight,
                                                     const uint8_t* heights,
                                                     const uint32_t* texture, RenderTarget target) {
    uint32_t* pixel = target.pixels + row.pixels.offset;
    int32_t* depth = target.depth + row.pixels.offset;
    int32_t z = int32_t(row.value[1]);
    uint32_t hu = row.value[2], hv = row.value[3], nu = row.value[4], nv = row.value[5];
    uint32_t tu = row.value[6], tv = row.value[7];
    // Steps in locals: the row sits in memory that the pixel stores might alias.
    const int32_t zStep = int32_t(row.step[1]);
    const uint32_t huStep = row.step[2], hvStep = row.step[3];
    const uint32_t nuStep = row.step[4], nvStep = row.step[5];
    const uint32_t tuStep = row.step[6], tvStep = row.step[7];
    const int count = row.pixels.count;
    for (int i = 0; i < count; ++i) {
        if (z < depth[i]) {
            // Off the map the pixel is black and the texture is not read.
            uint32_t colour = 0;
            if (bumpLight(hu, hv, nu, nv, highlight, heights, colour)) {
                colour = multiplyBytes(colour, texture[texelIndex(tu, tv)]);
            }
            pixel[i] = colour;
            depth[i] = z;
        }
        z = wrapAdd(z, zStep);
        hu += huStep;
        hv += hvStep;
        nu += nuStep;
        nv += nvStep;
        tu += tuStep;
        tv += tvStep;
    }
}

}  // namespace

void bumpTextureSpan(int y, const BumpTextureSpanEnd& a, const BumpTextureSpanEnd& b,
                     const uint32_t* highlight, const uint8_t* heights, const uint32_t* texture,
                     RenderTarget target) {
    if (!rowInFrame(y)) return;
    BumpTextureRow row;
    startRow(y, bumpTextureEnd(a), bumpTextureEnd(b), row);
    bumpTexturePixels(row, highlight, heights, texture, target);
}

void drawBumpTextureTriangle(const BumpTextureVertex v[3], const uint32_t* highlight,
                             const uint8_t* heights, const uint32_t* texture, RenderTarget target) {
    walkTriangleRows<BumpTextureRow>(
        v, bumpTextureEdge,
        [&](int y, const BumpTextureEdge& a, const BumpTextureEdge& b, BumpTextureRow& row) {
            startRow(y, bumpTextureEnd(a), bumpTextureEnd(b), row);
            prefetchRow(target, row.pixels);
        },
        [&](const BumpTextureRow& row) {
            bumpTexturePixels(row, highlight, heights, texture, target);
        });
}

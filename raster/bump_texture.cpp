// Bump and texture: the bump light times a texture texel, byte by byte.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>

#include "raster/bump_setup.h"
#include "raster/map_common.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// Lanes of an edge, in two vectors of four.
enum Lane { kX, kZ, kHu, kHv, kNu, kNv, kTu, kTv };

// All eight values, column and depth included, step by round(delta / (dy / 255)), true
// single-precision divisions of whole-unit deltas giving 24.8 steps: each advances 255/256 of
// its slope per row from the exact vertex values, so an edge stops short of its lower vertex. Faces
// sharing the edge step it alike, from the same upper vertex, so they still meet.
EdgeWalk bumpTextureEdge(const BumpTextureVertex& from, const BumpTextureVertex& to) {
    EdgeWalk e{};
    e.value[kX] = screenX(from.p) * kOne24_8;
    e.value[kZ] = from.z * kOne24_8;
    e.value[kHu] = from.hu * kOne24_8;
    e.value[kHv] = from.hv * kOne24_8;
    e.value[kNu] = from.nu * kOne24_8;
    e.value[kNv] = from.nv * kOne24_8;
    e.value[kTu] = from.tu * kOne24_8;
    e.value[kTv] = from.tv * kOne24_8;
    int dy = edgeRows(from, to);
    if (dy == 0) return e;

    __m128 rowsPer255 = _mm_div_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), dy), _mm_set_ss(255.0f));
    rowsPer255 = _mm_shuffle_ps(rowsPer255, rowsPer255, 0);
    __m128i low = _mm_setr_epi32(diff16(screenX(from.p), screenX(to.p)), diff16(from.z, to.z),
                                 to.hu - from.hu, to.hv - from.hv);
    __m128i high =
        _mm_setr_epi32(to.nu - from.nu, to.nv - from.nv, to.tu - from.tu, to.tv - from.tv);
    low = _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(low), rowsPer255));
    high = _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(high), rowsPer255));
    _mm_store_si128(reinterpret_cast<__m128i*>(e.step), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(e.step + 4), high);
    return e;
}

BumpTextureSpanEnd bumpTextureSpanEnd(const EdgeWalk& e) {
    const int32_t* v = e.value;
    return {v[kX] >> kFrac24_8, v[kZ], v[kHu], v[kHv], v[kNu], v[kNv], v[kTu], v[kTv]};
}

}  // namespace

void bumpTextureSpan(int y, const BumpTextureSpanEnd& a, const BumpTextureSpanEnd& b,
                     const uint32_t* highlight, const uint8_t* heights, const uint32_t* texture,
                     RenderTarget target) {
    const BumpTextureSpanEnd* l;
    const BumpTextureSpanEnd* r;
    if (!orderSpanEnds(y, a, b, l, r)) return;
    int w = r->x - l->x;
    int32_t zStep = roundedStep(l->z24_8, r->z24_8, w);
    int32_t huStep = roundedStep(l->hu24_8, r->hu24_8, w);
    int32_t hvStep = roundedStep(l->hv24_8, r->hv24_8, w);
    int32_t nuStep = roundedStep(l->nu24_8, r->nu24_8, w);
    int32_t nvStep = roundedStep(l->nv24_8, r->nv24_8, w);
    int32_t tuStep = roundedStep(l->tu24_8, r->tu24_8, w);
    int32_t tvStep = roundedStep(l->tv24_8, r->tv24_8, w);

    int clipped = l->x < 0 ? -l->x : 0;
    int32_t z = advanceBy(l->z24_8, zStep, clipped);
    int32_t hu = advanceBy(l->hu24_8, huStep, clipped);
    int32_t hv = advanceBy(l->hv24_8, hvStep, clipped);
    int32_t nu = advanceBy(l->nu24_8, nuStep, clipped);
    int32_t nv = advanceBy(l->nv24_8, nvStep, clipped);
    int32_t tu = advanceBy(l->tu24_8, tuStep, clipped);
    int32_t tv = advanceBy(l->tv24_8, tvStep, clipped);
    int left = l->x + clipped;
    int count = std::min(r->x, kFrameWidth) - left;
    uint32_t* pixel = target.pixels + y * kFrameWidth + left;
    int32_t* depth = target.depth + y * kFrameWidth + left;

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
        hu = wrapAdd(hu, huStep);
        hv = wrapAdd(hv, hvStep);
        nu = wrapAdd(nu, nuStep);
        nv = wrapAdd(nv, nvStep);
        tu = wrapAdd(tu, tuStep);
        tv = wrapAdd(tv, tvStep);
    }
}

void drawBumpTextureTriangle(const BumpTextureVertex v[3], const uint32_t* highlight,
                             const uint8_t* heights, const uint32_t* texture, RenderTarget target) {
    walkTriangle(v, bumpTextureEdge, [&](int y, const EdgeWalk& a, const EdgeWalk& b) {
        bumpTextureSpan(y, bumpTextureSpanEnd(a), bumpTextureSpanEnd(b), highlight, heights,
                        texture, target);
    });
}

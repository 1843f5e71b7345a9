// Gouraud textured: a texture texel scaled channel by channel by an interpolated colour.
#include <emmintrin.h>

#include <algorithm>

#include "raster/map_common.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

enum Lane { kX, kZ, kU, kV, kB, kG, kR };

// Seven truncating 24.8 steps per row, all integer.
EdgeWalk gouraudTexturedEdge(const GouraudTexturedVertex& from, const GouraudTexturedVertex& to) {
    EdgeWalk e{};
    e.value[kX] = screenX(from.p) * kOne24_8;
    e.value[kZ] = from.z * kOne24_8;
    e.value[kU] = from.u * kOne24_8;
    e.value[kV] = from.v * kOne24_8;
    e.value[kB] = from.b * kOne24_8;
    e.value[kG] = from.g * kOne24_8;
    e.value[kR] = from.r * kOne24_8;
    int dy = edgeRows(from, to);
    if (dy == 0) return e;

    e.step[kX] = diff16(screenX(from.p), screenX(to.p)) * kOne24_8 / dy;
    e.step[kZ] = diff16(from.z, to.z) * kOne24_8 / dy;
    e.step[kU] = (to.u - from.u) * kOne24_8 / dy;
    e.step[kV] = (to.v - from.v) * kOne24_8 / dy;
    e.step[kB] = (to.b - from.b) * kOne24_8 / dy;
    e.step[kG] = (to.g - from.g) * kOne24_8 / dy;
    e.step[kR] = (to.r - from.r) * kOne24_8 / dy;
    return e;
}

GouraudTexturedSpanEnd gouraudTexturedSpanEnd(const EdgeWalk& e) {
    const int32_t* v = e.value;
    return {v[kX] >> kFrac24_8, v[kZ], v[kB], v[kG], v[kR], v[kU], v[kV]};
}

// Texel channels times the colour's integer parts, in 16-bit lanes, shifted right by 8 and
// packed back to bytes. The colour vector holds (b, g, r, 0) in 24.8, so the top byte is 0.
uint32_t shadeTexel(uint32_t texel, __m128i colour24_8) {
    const __m128i zero = _mm_setzero_si128();
    __m128i weight = _mm_srai_epi32(colour24_8, kFrac24_8);
    weight = _mm_packs_epi32(weight, weight);
    __m128i channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(texel)), zero);
    __m128i shaded = _mm_srli_epi16(_mm_mullo_epi16(channels, weight), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(shaded, shaded)));
}

}  // namespace

void gouraudTexturedSpan(int y, const GouraudTexturedSpanEnd& a, const GouraudTexturedSpanEnd& b,
                         const uint32_t* texture, RenderTarget target) {
    const GouraudTexturedSpanEnd* l;
    const GouraudTexturedSpanEnd* r;
    if (!orderSpanEnds(y, a, b, l, r)) return;
    int w = r->x - l->x;
    int32_t zStep = truncatedStep(l->z24_8, r->z24_8, w);
    int32_t uStep = truncatedStep(l->u24_8, r->u24_8, w);
    int32_t vStep = truncatedStep(l->v24_8, r->v24_8, w);
    int32_t bStep = truncatedStep(l->b24_8, r->b24_8, w);
    int32_t gStep = truncatedStep(l->g24_8, r->g24_8, w);
    int32_t rStep = truncatedStep(l->r24_8, r->r24_8, w);

    int clipped = l->x < 0 ? -l->x : 0;
    int32_t z = advanceBy(l->z24_8, zStep, clipped);
    int32_t u = advanceBy(l->u24_8, uStep, clipped);
    int32_t v = advanceBy(l->v24_8, vStep, clipped);
    __m128i colour =
        _mm_setr_epi32(advanceBy(l->b24_8, bStep, clipped), advanceBy(l->g24_8, gStep, clipped),
                       advanceBy(l->r24_8, rStep, clipped), 0);
    const __m128i colourStep = _mm_setr_epi32(bStep, gStep, rStep, 0);
    int left = l->x + clipped;
    int count = std::min(r->x, kFrameWidth) - left;
    uint32_t* pixel = target.pixels + y * kFrameWidth + left;
    int32_t* depth = target.depth + y * kFrameWidth + left;

    for (int i = 0; i < count; ++i) {
        if (z < depth[i]) {
            pixel[i] = shadeTexel(texture[texelIndex(u, v)], colour);
            depth[i] = z;
        }
        z = wrapAdd(z, zStep);
        u = wrapAdd(u, uStep);
        v = wrapAdd(v, vStep);
        colour = _mm_add_epi32(colour, colourStep);
    }
}

void drawGouraudTexturedTriangle(const GouraudTexturedVertex v[3], const uint32_t* texture,
                                 RenderTarget target) {
    walkTriangle(v, gouraudTexturedEdge, [&](int y, const EdgeWalk& a, const EdgeWalk& b) {
        gouraudTexturedSpan(y, gouraudTexturedSpanEnd(a), gouraudTexturedSpanEnd(b), texture,
                            target);
    });
}

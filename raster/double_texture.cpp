// Double texture: a texture texel times an environment (highlight) texel, byte by byte.
#include <emmintrin.h>

#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

// Lane k of a group starts at value + k * step. The lane numbers come from the float
// vector (0, 1, 2, 3), converted exactly; the products wrap modulo 2^32 like every other
// step (SSE2 has no 32-bit low multiply, so two widening ones stand in).
__m128i laneValues(int32_t value, int32_t step) {
    const __m128i lane = _mm_cvtps_epi32(_mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
    __m128i steps = _mm_set1_epi32(step);
    __m128i even = _mm_mul_epu32(lane, steps);                     // lanes 0 and 2
    __m128i odd = _mm_mul_epu32(_mm_srli_epi64(lane, 32), steps);  // lanes 1 and 3
    __m128i offsets = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                         _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    return _mm_add_epi32(_mm_set1_epi32(value), offsets);
}

// Four texel indices: floor(v) * 512 + floor(u), masked to the map.
__m128i texelIndices(__m128i u24_8, __m128i v24_8) {
    __m128i rows = _mm_slli_epi32(_mm_srai_epi32(v24_8, kFrac24_8), 9);
    __m128i columns = _mm_srai_epi32(u24_8, kFrac24_8);
    return _mm_and_si128(_mm_add_epi32(rows, columns), _mm_set1_epi32(kTexIndexMask));
}

// The indices go out through this scratch: reloading four words from a line just written is
// cheaper than moving the lanes to general registers one by one. The reads are volatile so
// that the compiler keeps the round trip instead of turning it back into lane moves.
alignas(16) uint32_t indexScratch[4];

// Fetches four texels one by one into a vector. Inlined by force: called twice per group, it
// would otherwise stay a call.
[[gnu::always_inline]] inline __m128i gatherTexels(const uint32_t* map, __m128i indices) {
    _mm_store_si128(reinterpret_cast<__m128i*>(indexScratch), indices);
    const volatile uint32_t* at = indexScratch;
    __m128i t0 = _mm_cvtsi32_si128(int(map[at[0]]));
    __m128i t1 = _mm_cvtsi32_si128(int(map[at[1]]));
    __m128i t2 = _mm_cvtsi32_si128(int(map[at[2]]));
    __m128i t3 = _mm_cvtsi32_si128(int(map[at[3]]));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
}

// (a * b) >> 8 per byte, as 16-bit lanes two pixels per half: a's bytes go to the high half
// of each lane, so the high half of the product is already shifted right by 8.
__m128i multiplyBytes4(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), _mm_unpacklo_epi8(b, zero));
    __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), _mm_unpackhi_epi8(b, zero));
    return _mm_packus_epi16(low, high);
}

// Lanes that fail keep the old contents: the group is written back whole, with the old value
// in those lanes. Same effect as a per-lane masked store on our one thread, without the
// cache-bypassing byte-masked store.
void storeMasked(void* at, __m128i pass, __m128i fresh, __m128i old) {
    __m128i merged = _mm_or_si128(_mm_and_si128(pass, fresh), _mm_andnot_si128(pass, old));
    _mm_storeu_si128(static_cast<__m128i*>(at), merged);
}

void doubleTexturePixel(uint32_t* pixel, int32_t* depth, int32_t z24_8, int32_t tu24_8,
                        int32_t tv24_8, int32_t nu24_8, int32_t nv24_8, const uint32_t* highlight,
                        const uint32_t* texture) {
    if (z24_8 >= *depth) return;
    uint32_t t = texture[texelIndex(tu24_8, tv24_8)];
    uint32_t l = highlight[texelIndex(nu24_8, nv24_8)];
    *pixel = multiplyBytes(t, l);
    *depth = z24_8;
}

}  // namespace

void doubleTextureSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
                       const uint32_t* texture, RenderTarget target) {
    MapSpanRun run;
    if (!startMapSpan(y, a, b, run)) return;
    uint32_t* pixel = target.pixels + run.offset;
    int32_t* depth = target.depth + run.offset;

    __m128i z = laneValues(run.z24_8, run.zStep);
    __m128i tu = laneValues(run.tu24_8, run.tuStep);
    __m128i tv = laneValues(run.tv24_8, run.tvStep);
    __m128i nu = laneValues(run.nu24_8, run.nuStep);
    __m128i nv = laneValues(run.nv24_8, run.nvStep);
    const __m128i zStep4 = _mm_set1_epi32(advanceBy(0, run.zStep, 4));
    const __m128i tuStep4 = _mm_set1_epi32(advanceBy(0, run.tuStep, 4));
    const __m128i tvStep4 = _mm_set1_epi32(advanceBy(0, run.tvStep, 4));
    const __m128i nuStep4 = _mm_set1_epi32(advanceBy(0, run.nuStep, 4));
    const __m128i nvStep4 = _mm_set1_epi32(advanceBy(0, run.nvStep, 4));

    int left = run.count;
    for (; left >= 4; left -= 4, pixel += 4, depth += 4) {
        __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
        __m128i pass = _mm_cmplt_epi32(z, stored);
        int passMask = _mm_movemask_epi8(pass);
        if (passMask != 0) {
            __m128i t = gatherTexels(texture, texelIndices(tu, tv));
            __m128i l = gatherTexels(highlight, texelIndices(nu, nv));
            __m128i colour = multiplyBytes4(t, l);
            if (passMask == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), colour);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(depth), z);
            } else {
                __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
                storeMasked(pixel, pass, colour, old);
                storeMasked(depth, pass, z, stored);
            }
        }
        z = _mm_add_epi32(z, zStep4);
        tu = _mm_add_epi32(tu, tuStep4);
        tv = _mm_add_epi32(tv, tvStep4);
        nu = _mm_add_epi32(nu, nuStep4);
        nv = _mm_add_epi32(nv, nvStep4);
    }

    // The last pixels take the values their lanes hold.
    alignas(16) int32_t zLane[4], tuLane[4], tvLane[4], nuLane[4], nvLane[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(zLane), z);
    _mm_store_si128(reinterpret_cast<__m128i*>(tuLane), tu);
    _mm_store_si128(reinterpret_cast<__m128i*>(tvLane), tv);
    _mm_store_si128(reinterpret_cast<__m128i*>(nuLane), nu);
    _mm_store_si128(reinterpret_cast<__m128i*>(nvLane), nv);
    for (int k = 0; k < left; ++k) {
        doubleTexturePixel(pixel + k, depth + k, zLane[k], tuLane[k], tvLane[k], nuLane[k],
                           nvLane[k], highlight, texture);
    }
}

void doubleTextureSpanScalar(int y, const MapSpanEnd& a, const MapSpanEnd& b,
                             const uint32_t* highlight, const uint32_t* texture,
                             RenderTarget target) {
    MapSpanRun run;
    if (!startMapSpan(y, a, b, run)) return;
    uint32_t* pixel = target.pixels + run.offset;
    int32_t* depth = target.depth + run.offset;
    for (int i = 0; i < run.count; ++i) {
        doubleTexturePixel(pixel + i, depth + i, run.z24_8, run.tu24_8, run.tv24_8, run.nu24_8,
                           run.nv24_8, highlight, texture);
        run.z24_8 = wrapAdd(run.z24_8, run.zStep);
        run.tu24_8 = wrapAdd(run.tu24_8, run.tuStep);
        run.tv24_8 = wrapAdd(run.tv24_8, run.tvStep);
        run.nu24_8 = wrapAdd(run.nu24_8, run.nuStep);
        run.nv24_8 = wrapAdd(run.nv24_8, run.nvStep);
    }
}

// Same edge set-up as the bump drawer; each row is one 4-wide span.
void drawDoubleTextureTriangle(const BumpVertex v[3], const uint32_t* highlight,
                               const uint32_t* texture, RenderTarget target) {
    walkBumpTriangle(v, [&](int y, const MapSpanEnd& a, const MapSpanEnd& b) {
        doubleTextureSpan(y, a, b, highlight, texture, target);
    });
}

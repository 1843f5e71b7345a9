// Double texture: a texture texel times an environment (highlight) texel, byte by byte.
#include <emmintrin.h>

#include "raster/bump_setup.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

using namespace raster_detail;

namespace {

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

// A pixel of the last (width mod 4), at coordinates tu, tv, nu, nv.
void doubleTexturePixel(uint32_t* pixel, int32_t* depth, int32_t z24_8, __m128i coords,
                        const uint32_t* highlight, const uint32_t* texture) {
    if (z24_8 >= *depth) return;
    __m128i at = wholeCoords(coords).texels;
    *pixel = multiplyBytes(texture[lane<0>(at)], highlight[lane<2>(at)]);
    *depth = z24_8;
}

// Four pixels per step while four are left, lane k of each attribute starting at
// value + k * step; then the last pixels one at a time with the values their lanes would
// have had.
[[gnu::always_inline]] inline void doubleTexturePixels(const MapRow& row, const uint32_t* highlight,
                                                       const uint32_t* texture,
                                                       RenderTarget target) {
    uint32_t* pixel = target.pixels + row.pixels.offset;
    int32_t* depth = target.depth + row.pixels.offset;
    int left = row.pixels.count;
    const int32_t zStep = row.zStep;  // in a local: the pixel stores might alias the row
    int32_t zAt = row.z;
    const __m128i coordStep = row.coordStep;
    __m128i coordsAt = row.coords;  // tu, tv, nu, nv at the first pixel not yet drawn
    if (left >= 4) {
        // Each attribute's lanes by transposing the coordinates of four neighbouring pixels.
        __m128i c0 = coordsAt;
        __m128i c1 = _mm_add_epi32(c0, coordStep);
        __m128i c2 = _mm_add_epi32(c1, coordStep);
        __m128i c3 = _mm_add_epi32(c2, coordStep);
        __m128i t01low = _mm_unpacklo_epi32(c0, c1), t23low = _mm_unpacklo_epi32(c2, c3);
        __m128i t01high = _mm_unpackhi_epi32(c0, c1), t23high = _mm_unpackhi_epi32(c2, c3);
        __m128i tu = _mm_unpacklo_epi64(t01low, t23low);
        __m128i tv = _mm_unpackhi_epi64(t01low, t23low);
        __m128i nu = _mm_unpacklo_epi64(t01high, t23high);
        __m128i nv = _mm_unpackhi_epi64(t01high, t23high);
        const uint32_t step = uint32_t(zStep);
        __m128i z =
            _mm_add_epi32(_mm_set1_epi32(zAt),
                          _mm_setr_epi32(0, int32_t(step), int32_t(2 * step), int32_t(3 * step)));
        const __m128i zStep4 = _mm_set1_epi32(int32_t(4 * step));
        const __m128i coordStep4 = _mm_slli_epi32(coordStep, 2);
        const __m128i tuStep4 = _mm_shuffle_epi32(coordStep4, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128i tvStep4 = _mm_shuffle_epi32(coordStep4, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128i nuStep4 = _mm_shuffle_epi32(coordStep4, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128i nvStep4 = _mm_shuffle_epi32(coordStep4, _MM_SHUFFLE(3, 3, 3, 3));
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
            zAt = int32_t(uint32_t(zAt) + 4 * step);
            coordsAt = _mm_add_epi32(coordsAt, coordStep4);
        }
    }

    for (int k = 0; k < left; ++k) {
        doubleTexturePixel(pixel + k, depth + k, zAt, coordsAt, highlight, texture);
        zAt = wrapAdd(zAt, zStep);
        coordsAt = _mm_add_epi32(coordsAt, coordStep);
    }
}

}  // namespace

void doubleTextureSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, const uint32_t* highlight,
                       const uint32_t* texture, RenderTarget target) {
    mapSpan(y, a, b,
            [&](const MapRow& row) { doubleTexturePixels(row, highlight, texture, target); });
}

void doubleTextureSpanScalar(int y, const MapSpanEnd& a, const MapSpanEnd& b,
                             const uint32_t* highlight, const uint32_t* texture,
                             RenderTarget target) {
    mapSpan(y, a, b, [&](const MapRow& row) {
        uint32_t* pixel = target.pixels + row.pixels.offset;
        int32_t* depth = target.depth + row.pixels.offset;
        int32_t z = row.z;
        __m128i coords = row.coords;
        for (int i = 0; i < row.pixels.count; ++i) {
            doubleTexturePixel(pixel + i, depth + i, z, coords, highlight, texture);
            z = wrapAdd(z, row.zStep);
            coords = _mm_add_epi32(coords, row.coordStep);
        }
    });
}

// Same edge set-up as the bump drawer; each row is one 4-wide span.
void drawDoubleTextureTriangle(const BumpVertex v[3], const uint32_t* highlight,
                               const uint32_t* texture, RenderTarget target) {
    walkMapTriangle(v, target, [=] [[gnu::always_inline]] (const MapRow& row) {
        doubleTexturePixels(row, highlight, texture, target);
    });
}

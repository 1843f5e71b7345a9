// Set-up shared by the bump and double-texture drawers, and the bump light that the
// bump-and-texture drawer shares too (internal to raster/).
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>

#include "raster/map_common.h"
#include "raster/map_spans.h"
#include "raster/triangles.h"

namespace raster_detail {

// Lanes of a bump edge: the four map coordinates first, so that one vector holds them.
enum BumpLane { kBumpTu, kBumpTv, kBumpNu, kBumpNv, kBumpX, kBumpZ };

// Column and depth step by truncating 24.8 divisions. The four map coordinates step by
// round(delta * (255 * r)) in single precision, delta in whole texels and r the processor's
// reciprocal estimate of dy: a 24.8 step scaled by 255, not 256, so the coordinates advance
// 255/256 of their slope per row.
inline EdgeWalk bumpEdge(const BumpVertex& from, const BumpVertex& to) {
    EdgeWalk e{};
    e.value[kBumpTu] = from.tu * kOne24_8;
    e.value[kBumpTv] = from.tv * kOne24_8;
    e.value[kBumpNu] = from.nu * kOne24_8;
    e.value[kBumpNv] = from.nv * kOne24_8;
    e.value[kBumpX] = screenX(from.p) * kOne24_8;
    e.value[kBumpZ] = from.z * kOne24_8;
    int dy = edgeRows(from, to);
    if (dy == 0) return e;

    e.step[kBumpX] = diff16(screenX(from.p), screenX(to.p)) * kOne24_8 / dy;
    e.step[kBumpZ] = diff16(from.z, to.z) * kOne24_8 / dy;
    __m128 rowScale =
        _mm_mul_ss(_mm_set_ss(255.0f), _mm_rcp_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), dy)));
    rowScale = _mm_shuffle_ps(rowScale, rowScale, 0);
    __m128i delta =
        _mm_setr_epi32(to.tu - from.tu, to.tv - from.tv, to.nu - from.nu, to.nv - from.nv);
    __m128i step = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(delta), rowScale));
    _mm_store_si128(reinterpret_cast<__m128i*>(e.step + kBumpTu), step);
    return e;
}

inline MapSpanEnd bumpSpanEnd(const EdgeWalk& e) {
    return {e.value[kBumpX] >> kFrac24_8,
            e.value[kBumpZ],
            e.value[kBumpTu],
            e.value[kBumpTv],
            e.value[kBumpNu],
            e.value[kBumpNv]};
}

// A triangle of the bump or double-texture drawer, each row handed to span(y, a, b).
template <typename Span>
void walkBumpTriangle(const BumpVertex corners[3], Span span) {
    walkTriangle(corners, bumpEdge, [&](int y, const EdgeWalk& a, const EdgeWalk& b) {
        span(y, bumpSpanEnd(a), bumpSpanEnd(b));
    });
}

// A span of the bump or double-texture drawer after clipping: `count` pixels from element
// `offset` of the buffers, each value given at that first pixel.
struct MapSpanRun {
    int offset;
    int count;
    int32_t z24_8, tu24_8, tv24_8, nu24_8, nv24_8;
    int32_t zStep, tuStep, tvStep, nuStep, nvStep;
};

// Orders and clips a span; false when it draws nothing. Depth steps by a truncating division,
// the coordinates by rounded single-precision quotients.
inline bool startMapSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, MapSpanRun& run) {
    const MapSpanEnd* l;
    const MapSpanEnd* r;
    if (!orderSpanEnds(y, a, b, l, r)) return false;
    int w = r->x - l->x;
    run.zStep = truncatedStep(l->z24_8, r->z24_8, w);
    run.tuStep = roundedStep(l->tu24_8, r->tu24_8, w);
    run.tvStep = roundedStep(l->tv24_8, r->tv24_8, w);
    run.nuStep = roundedStep(l->nu24_8, r->nu24_8, w);
    run.nvStep = roundedStep(l->nv24_8, r->nv24_8, w);

    int clipped = l->x < 0 ? -l->x : 0;
    run.z24_8 = advanceBy(l->z24_8, run.zStep, clipped);
    run.tu24_8 = advanceBy(l->tu24_8, run.tuStep, clipped);
    run.tv24_8 = advanceBy(l->tv24_8, run.tvStep, clipped);
    run.nu24_8 = advanceBy(l->nu24_8, run.nuStep, clipped);
    run.nv24_8 = advanceBy(l->nv24_8, run.nvStep, clipped);
    int left = l->x + clipped;
    run.offset = y * kFrameWidth + left;
    run.count = std::min(r->x, kFrameWidth) - left;
    return true;
}

constexpr uint32_t kRowStep = kTexMapSize;

// The bump light: the height slopes around height texel (hu, hv) shift the normal's map
// position crosswise, the horizontal slope onto the column taken from nv and the vertical
// slope onto the row taken from nu. The normal coordinates' integer parts are read unsigned,
// so one that drifted below 0 lands far outside. Returns false, leaving `light` alone, when
// the position leaves the map.
inline bool bumpLight(int32_t hu24_8, int32_t hv24_8, int32_t nu24_8, int32_t nv24_8,
                      const uint32_t* highlight, const uint8_t* heights, uint32_t& light) {
    uint32_t at = texelIndex(hu24_8, hv24_8);
    int slopeX = heights[(at - 1) & kTexIndexMask] - heights[(at + 1) & kTexIndexMask];
    int slopeY =
        heights[(at - kRowStep) & kTexIndexMask] - heights[(at + kRowStep) & kTexIndexMask];
    uint32_t column = uint32_t(slopeX) + (uint32_t(nv24_8) >> kFrac24_8);
    uint32_t row = uint32_t(slopeY) + (uint32_t(nu24_8) >> kFrac24_8);
    if (column >= uint32_t(kTexMapSize) || row >= uint32_t(kTexMapSize)) return false;
    light = highlight[row * kTexMapSize + column];
    return true;
}

}  // namespace raster_detail

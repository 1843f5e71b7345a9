// Set-up shared by the bump and double-texture drawers, and the bump light that the
// bump-and-texture drawer shares too (internal to raster/).
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

#include "raster/map_common.h"
#include "raster/map_spans.h"
#include "raster/reciprocal.h"
#include "raster/span_twin.h"
#include "raster/triangles.h"

namespace raster_detail {

// A bump or double-texture edge. The four map coordinates share one vector, so that one
// addition steps them.
struct MapEdge {
    __m128i coords;  // tu, tv, nu, nv, 24.8
    __m128i coordStep;
    int32_t x, xStep;  // column, 24.8
    int32_t z, zStep;  // depth, 24.8

    void advance() {
        coords = _mm_add_epi32(coords, coordStep);
        x = wrapAdd(x, xStep);
        z = wrapAdd(z, zStep);
    }
    void skip(int rows) {
        coords = advanceLanes(coords, coordStep, rows);
        x = advancedBy(x, xStep, rows);
        z = advancedBy(z, zStep, rows);
    }
    int column() const { return x >> kFrac24_8; }
    static MapEdge between(const BumpVertex& from, const BumpVertex& to);
};

// Column and depth step by truncating 24.8 divisions. The four map coordinates step by
// round(delta * (255 * r)) in single precision, delta in whole texels and r the processor's
// reciprocal estimate of dy: a 24.8 step scaled by 255, not 256, so the coordinates advance
// 255/256 of their slope per row.
[[gnu::always_inline]] inline MapEdge MapEdge::between(const BumpVertex& from,
                                                       const BumpVertex& to) {
    MapEdge e;
    __m128i fromCoords = _mm_setr_epi32(from.tu, from.tv, from.nu, from.nv);
    e.coords = _mm_slli_epi32(fromCoords, kFrac24_8);
    e.x = screenX(from.p) * kOne24_8;
    e.z = from.z * kOne24_8;
    int dy = edgeRows(from, to);
    if (dy == 0) {
        e.coordStep = _mm_setzero_si128();
        e.xStep = e.zStep = 0;
        return e;
    }
    const double reciprocal = divisionReciprocal(dy);
    e.xStep = divideTruncating(diff16(screenX(from.p), screenX(to.p)) * kOne24_8, reciprocal);
    e.zStep = divideTruncating(diff16(from.z, to.z) * kOne24_8, reciprocal);

    __m128 rows = broadcastFloat(dy);
    __m128 rowScale = _mm_mul_ss(_mm_set_ss(255.0f), reciprocalEstimateSs(rows));
    rowScale = _mm_shuffle_ps(rowScale, rowScale, 0);
    __m128i delta = _mm_sub_epi32(_mm_setr_epi32(to.tu, to.tv, to.nu, to.nv), fromCoords);
    e.coordStep = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(delta), rowScale));
    return e;
}

// A crossing of a row: integer column, 24.8 depth, and the four 24.8 map coordinates.
struct MapEnd {
    int x;
    int32_t z;
    __m128i coords;
};
inline MapEnd mapEnd(const MapEdge& e) {
    return {e.column(), e.z, e.coords};
}
inline MapEnd mapEnd(const MapSpanEnd& e) {
    return {e.x, e.z24_8, _mm_setr_epi32(e.tu24_8, e.tv24_8, e.nu24_8, e.nv24_8)};
}

// A span end as the pixel-by-pixel twins take it: depth, tu, tv, nu, nv.
inline TwinEnd<5> twinEnd(const MapSpanEnd& e) {
    return {e.x, {e.z24_8, e.tu24_8, e.tv24_8, e.nu24_8, e.nv24_8}};
}

// Depth and the four coordinates of a bump or double-texture row at one pixel, and their
// steps; as a pixel of drawPixelByPixel, the pixel they have stepped to. Kept apart from
// the row's run so that the lanes can carry a copy in registers.
struct MapCoords {
    int32_t z, zStep;
    __m128i coords, coordStep;  // tu, tv, nu, nv

    int32_t depth() const { return z; }
    void step() {
        z = wrapAdd(z, zStep);
        coords = _mm_add_epi32(coords, coordStep);
    }
    // Four steps at once, as a group of lanes moves on.
    void stepFour() {
        z = wrapAdd(z, wrapMul(zStep, 4));
        coords = _mm_add_epi32(coords, _mm_slli_epi32(coordStep, 2));
    }
};

// A row of the bump or double-texture drawer after clipping, its values at its first pixel.
struct MapRow {
    RowRun run;
    MapCoords at;
};

// Sets up row y of the frame from its left to its right end; false when it draws nothing.
// Depth steps by a truncating division, the coordinates by rounded single-precision
// quotients.
[[gnu::always_inline]] inline bool startMapRow(int y, const MapEnd& left, const MapEnd& right,
                                               RenderTarget target, MapRow& row) {
    if (!rowRun(y, left.x, right.x, target, row.run)) return false;
    const int32_t width = row.run.width, clipped = row.run.clipped;
    MapCoords& at = row.at;
    at.coords = left.coords;
    at.z = left.z;
    // The one pixel of a row one column wide is its left end, which no step reaches.
    if (width == 1) {
        at.coordStep = _mm_setzero_si128();
        at.zStep = 0;
        return true;
    }
    at.coordStep = roundedQuotients(_mm_sub_epi32(right.coords, left.coords), widthAsFloat(width));
    at.zStep = divideTruncating(int64_t(right.z) - left.z, divisionReciprocal(width));
    if (clipped != 0) {
        at.coords = advanceLanes(at.coords, at.coordStep, clipped);
        at.z = advancedBy(at.z, at.zStep, clipped);
    }
    return true;
}

// The lanes of a bump or double-texture row: depth and the four coordinates, and the row
// stepped along with them for the last pixels.
template <typename Pixel>
struct MapLanes {
    __m128i z, zGroupStep;
    AttributeLanes coords;  // a: tu, b: tv, c: nu, d: nv
    Pixel at;               // the row stepped to the group's first pixel

    [[gnu::always_inline]] explicit MapLanes(const Pixel& first)
        : z(integerLanes(first.z, first.zStep)),
          zGroupStep(integerGroupStep(first.zStep)),
          coords(first.coords, first.coordStep),
          at(first) {}
    __m128i nearer(__m128i stored) const { return nearerInteger(z, stored); }
    __m128i depth() const { return z; }
    [[gnu::always_inline]] __m128i pixels() const { return at.colours(coords); }
    void advance() {
        z = _mm_add_epi32(z, zGroupStep);
        coords.advance();
        at.stepFour();
    }
    Pixel rest() const { return at; }
};

// A span of the bump or double-texture drawer: row y between two ends in either order,
// drawn by draw(row).
template <typename Draw>
void mapSpan(int y, const MapSpanEnd& a, const MapSpanEnd& b, RenderTarget target, Draw draw) {
    if (!rowInFrame(y)) return;
    MapEnd ends[2] = {mapEnd(a), mapEnd(b)};
    bool aLeft = a.x <= b.x;
    MapRow row;
    if (startMapRow(y, ends[!aLeft], ends[aLeft], target, row)) draw(row);
}

// A triangle of the bump or double-texture drawer, each row that shows drawn by draw(row).
template <typename Draw>
void walkMapTriangle(const BumpVertex corners[3], RenderTarget target, Draw draw) {
    walkVisibleRows<MapEdge>(
        corners, target.rows,
        [=] [[gnu::always_inline]] (int y, const MapEdge& left, const MapEdge& right) {
            MapRow row;
            if (!startMapRow(y, mapEnd(left), mapEnd(right), target, row)) return;
            prefetchNextRow(target, row.run);
            draw(row);
        });
}

constexpr uint32_t kRowStep = kMapSize;

// The bump light: the height slopes around height texel `at` shift the normal's map
// position (the whole parts of nu and nv, read unsigned, so that one that drifted below 0
// lands far outside) crosswise, the horizontal slope onto the column taken from nv and the
// vertical slope onto the row taken from nu. Returns false, leaving `light` alone, when the
// position leaves the map.
inline bool bumpLightAt(uint32_t at, uint32_t nuWhole, uint32_t nvWhole, const uint32_t* highlight,
                        const uint8_t* heights, uint32_t& light) {
    int slopeX, slopeY;
    if (at - kRowStep <= kMapIndexMask - 2 * kRowStep) {
        // Away from the first and last rows no neighbour wraps.
        const uint8_t* h = heights + at;
        slopeX = h[-1] - h[1];
        slopeY = h[-int(kRowStep)] - h[kRowStep];
    } else {
        slopeX = heights[(at - 1) & kMapIndexMask] - heights[(at + 1) & kMapIndexMask];
        slopeY =
            heights[(at - kRowStep) & kMapIndexMask] - heights[(at + kRowStep) & kMapIndexMask];
    }
    uint32_t column = uint32_t(slopeX) + nvWhole;
    uint32_t row = uint32_t(slopeY) + nuWhole;
    if ((column | row) >= uint32_t(kMapSize)) return false;
    light = highlight[row * kMapSize + column];
    return true;
}

// Four 32-bit words of the height map, starting offset bytes from each lane's texel, into
// the lanes of a vector.
[[gnu::always_inline]] inline __m128i gatherHeightWords(const uint8_t* heights,
                                                        const LaneIndices& i, int offset) {
    auto word = [&](int k) {
        uint32_t w;
        std::memcpy(&w, heights + i.at[k] + offset, sizeof w);
        return _mm_cvtsi32_si128(int(w));
    };
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(word(0), word(1)),
                              _mm_unpacklo_epi32(word(2), word(3)));
}

// The bump light of four pixels one by one, for the groups that meet a wrapping neighbour.
[[gnu::noinline]] inline __m128i bumpLightsOneByOne(__m128i at, __m128i nuWhole, __m128i nvWhole,
                                                    const uint32_t* highlight,
                                                    const uint8_t* heights) {
    const LaneIndices texel = laneIndices(at), nu = laneIndices(nuWhole), nv = laneIndices(nvWhole);
    alignas(16) uint32_t light[4] = {};
    for (int k = 0; k < 4; ++k) {
        bumpLightAt(texel.at[k], nu.at[k], nv.at[k], highlight, heights, light[k]);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(light));
}

// The bump light of four pixels, lane by lane what bumpLightAt gives, black where it finds
// none. A word read at each height texel's left neighbour holds the left and right
// neighbours in its bytes 0 and 2; the upper and lower ones come a word each. A group with a
// texel on the first or last row of the map, where neighbours wrap (or a word would reach
// past the map), goes pixel by pixel.
[[gnu::always_inline]] inline __m128i bumpLights4(__m128i at, __m128i nuWhole, __m128i nvWhole,
                                                  const uint32_t* highlight,
                                                  const uint8_t* heights) {
    // at < kRowStep or at > kMapIndexMask - kRowStep - 3 is one unsigned comparison of
    // at - kRowStep, made signed by flipping the top bit.
    constexpr uint32_t kTopBit = 0x80000000u;
    constexpr uint32_t kLastInner = kMapIndexMask - 2 * kRowStep - 3;
    __m128i nearEdge =
        _mm_cmpgt_epi32(_mm_add_epi32(at, _mm_set1_epi32(int32_t(kTopBit - kRowStep))),
                        _mm_set1_epi32(int32_t(kLastInner ^ kTopBit)));
    if (_mm_movemask_epi8(nearEdge) != 0) {
        return bumpLightsOneByOne(at, nuWhole, nvWhole, highlight, heights);
    }
    const LaneIndices texel = laneIndices(at);
    const __m128i byte = _mm_set1_epi32(0xFF);
    __m128i across = gatherHeightWords(heights, texel, -1);
    __m128i up = gatherHeightWords(heights, texel, -int(kRowStep));
    __m128i down = gatherHeightWords(heights, texel, kRowStep);
    // Bytes 0 and 2 as two 16-bit halves, left minus right in one multiply-add.
    __m128i slopeX = _mm_madd_epi16(_mm_and_si128(across, _mm_set1_epi32(0x00FF00FF)),
                                    _mm_set1_epi32(int32_t(0xFFFF0001u)));
    __m128i slopeY = _mm_sub_epi32(_mm_and_si128(up, byte), _mm_and_si128(down, byte));
    __m128i column = _mm_add_epi32(slopeX, nvWhole);
    __m128i row = _mm_add_epi32(slopeY, nuWhole);
    __m128i inside = _mm_cmpeq_epi32(_mm_srli_epi32(_mm_or_si128(column, row), kMapSizeBits),
                                     _mm_setzero_si128());
    __m128i index = _mm_and_si128(_mm_add_epi32(_mm_slli_epi32(row, kMapSizeBits), column), inside);
    return _mm_and_si128(gatherTexels(highlight, index), inside);
}

}  // namespace raster_detail

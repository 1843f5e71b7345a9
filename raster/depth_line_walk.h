// Depth-tested lines: one walk over the pixels, shared by the Gouraud and the textured
// line, each of which supplies what a pixel gets.
//
// Every value here stays inside 32 bits: both endpoints lie in the frame, so a line has
// at most 1199 steps, and an attribute difference of a 16-bit value times 256 is below
// 2^25. Pixel i's value lies between the two endpoint values because the increments
// truncate toward zero, so no sum can overflow.

// The drawers are inline so that a loop over many lines (the line modes' face loops)
// keeps its set-up in registers from one line to the next instead of calling for each.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "raster/lines.h"
#include "raster/span_lanes.h"
#include "raster/triangle_setup.h"

namespace depth_line_detail {

using raster_detail::divideLanes;
using raster_detail::divideTruncating;
using raster_detail::divisionReciprocal;
using raster_detail::kOne24_8;

// How a line steps through both buffers (same pitch, so one offset serves both). Lines
// steeper than the diagonal step by rows: pixel i lies at row y_A + i and column
// floor(minor / 256), the minor coordinate advancing by its 24.8 slope per pixel; the
// others step by columns, with rows and columns exchanged. Vertical and horizontal lines
// are the ones whose slope is 0, diagonal ones have a slope of exactly one pixel: the one
// walk gives their pixels too.
struct LineWalk {
    int32_t count = 0;      // pixels drawn: A included, B excluded
    double reciprocal = 0;  // divides by count
    bool byRows = false;
    int32_t major = 0;           // offset of A's row (by rows) or column (by columns)
    int32_t minor24_8 = 0;       // A's column (by rows) or row (by columns)
    int32_t minorSlope24_8 = 0;  // truncated toward zero
};

// isFramePixel for a line end, its column tested before its row is read: the face loops
// test two ends per line.
template <typename End>
inline bool endIsFramePixel(const End& e) {
    return uint16_t(e.x) < kFrameWidth && uint16_t(e.y) < kFrameHeight;
}

// 24.8 change per pixel of a value going from `from` at A to `to` at B.
inline int32_t increment24_8(int32_t from, int32_t to, const LineWalk& walk) {
    return divideTruncating((to - from) * kOne24_8, walk.reciprocal);
}

// Orders the endpoints so that `a` is the start, and plans the walk. False when nothing
// is drawn: an endpoint outside the frame (lines are never clipped) or a single point.
template <typename End>
inline bool planWalk(const End*& a, const End*& b, LineWalk& walk) {
    if (!endIsFramePixel(*a) || !endIsFramePixel(*b)) return false;
    int32_t dx = b->x - a->x;
    int32_t dy = b->y - a->y;
    // Lines steeper than the diagonal (vertical ones included) step by rows from the
    // smaller y, the rest by columns from the smaller x.
    const bool byRows = std::abs(dx) < std::abs(dy);
    if (byRows ? dy < 0 : dx < 0) {
        std::swap(a, b);
        dx = -dx;
        dy = -dy;
    }
    walk.count = byRows ? dy : dx;
    if (walk.count == 0) return false;
    walk.reciprocal = divisionReciprocal(walk.count);
    walk.byRows = byRows;
    if (byRows) {
        walk.major = a->y * kFrameWidth;
        walk.minor24_8 = a->x * kOne24_8;
        walk.minorSlope24_8 = divideTruncating(dx * kOne24_8, walk.reciprocal);
    } else {
        walk.major = a->x;
        walk.minor24_8 = a->y * kOne24_8;
        walk.minorSlope24_8 = divideTruncating(dy * kOne24_8, walk.reciprocal);
    }
    return true;
}

// The row of pixel i of a walk by columns.
inline int32_t rowOfPixel(const LineWalk& walk, int32_t i) {
    return int32_t((ptrdiff_t(walk.minor24_8) + ptrdiff_t(i) * walk.minorSlope24_8) >> kFrac24_8);
}

// The first i in from .. to whose pixel `below` says is past a row (to when none is), for a
// predicate that holds from some i on: the rows of a walk by columns only ever go one way.
template <typename Past>
inline int32_t firstPixelPast(const LineWalk& walk, int32_t from, int32_t to, Past past) {
    while (from < to) {
        const int32_t mid = from + (to - from) / 2;
        if (past(rowOfPixel(walk, mid)))
            to = mid;
        else
            from = mid + 1;
    }
    return from;
}

// Pixels first .. end - 1 of the walk: those in the band's rows. A walk by rows has pixel i
// in row y_A + i; a walk by columns has its rows in order, up or down.
inline void bandPixels(const LineWalk& walk, int32_t yA, RowBand band, int32_t& first,
                       int32_t& end) {
    if (walk.byRows) {
        first = band.first > yA ? band.first - yA : 0;
        end = band.end - yA < walk.count ? band.end - yA : walk.count;
        return;
    }
    const int32_t yLast = rowOfPixel(walk, walk.count - 1);
    if (std::min(yA, yLast) >= band.first && std::max(yA, yLast) < band.end) {
        first = 0;
        end = walk.count;
        return;
    }
    if (walk.minorSlope24_8 >= 0) {
        first = firstPixelPast(walk, 0, walk.count, [&](int32_t y) { return y >= band.first; });
        end = firstPixelPast(walk, first, walk.count, [&](int32_t y) { return y >= band.end; });
    } else {
        first = firstPixelPast(walk, 0, walk.count, [&](int32_t y) { return y < band.end; });
        end = firstPixelPast(walk, first, walk.count, [&](int32_t y) { return y < band.first; });
    }
}

// Visits the walk's pixels first .. end - 1 in order (first < end); `pixel.plot(offset)`
// depth-tests and writes one pixel and advances the attributes to the next, and
// `pixel.skip(n)` advances them by n pixels at once (the same sums modulo 2^32 or 2^64 as
// n single steps).
//
// By rows, the row's offset times 256 plus the column in 24.8: the row part is a whole
// multiple of 256, so the sum's whole part is the pixel's offset, and one add steps both.
template <typename Pixel>
inline void walkRows(const LineWalk& walk, Pixel pixel, int32_t first, int32_t end) {
    const ptrdiff_t step24_8 = ptrdiff_t(kFrameWidth) * kOne24_8 + walk.minorSlope24_8;
    ptrdiff_t at24_8 = ptrdiff_t(walk.major) * kOne24_8 + walk.minor24_8 + first * step24_8;
    const ptrdiff_t end24_8 = at24_8 + (end - first) * step24_8;
    if (first > 0) pixel.skip(first);
    do {
        pixel.plot(at24_8 >> kFrac24_8);
        at24_8 += step24_8;
    } while (at24_8 != end24_8);
}

// By columns, to the column past the last pixel.
template <typename Pixel>
inline void walkColumns(const LineWalk& walk, Pixel pixel, int32_t first, int32_t end) {
    const ptrdiff_t slope24_8 = walk.minorSlope24_8;
    ptrdiff_t column = walk.major + first;
    const ptrdiff_t last = walk.major + end;
    ptrdiff_t minor24_8 = walk.minor24_8 + first * slope24_8;
    if (first > 0) pixel.skip(first);
    do {
        pixel.plot(column + (minor24_8 >> kFrac24_8) * kFrameWidth);
        minor24_8 += slope24_8;
    } while (++column != last);
}

template <typename Pixel>
inline void walkLine(const LineWalk& walk, const Pixel& pixel) {
    if (walk.byRows)
        walkRows(walk, pixel, 0, walk.count);
    else
        walkColumns(walk, pixel, 0, walk.count);
}

// The walk's pixels in the target's rows. A target of the whole frame holds every pixel
// of a line whose ends lie in it.
template <typename Pixel>
inline void walkLineInBand(const LineWalk& walk, int32_t yA, RowBand band, const Pixel& pixel) {
    if (band.first <= 0 && band.end >= kFrameHeight) return walkLine(walk, pixel);
    int32_t first, end;
    bandPixels(walk, yA, band, first, end);
    if (first >= end) return;
    if (walk.byRows)
        walkRows(walk, pixel, first, end);
    else
        walkColumns(walk, pixel, first, end);
}

// Depth in 24.8, and blue, green and red as 24.8 lanes beside a fourth lane held at 0,
// one packed add per pixel.
struct GouraudPixel {
    int32_t z24_8;
    int32_t zStep24_8;
    __m128i bgr24_8;
    __m128i bgrStep24_8;
    uint32_t* pixels;
    int32_t* depth;

    void plot(ptrdiff_t offset) {
        if (z24_8 < depth[offset]) {
            depth[offset] = z24_8;
            pixels[offset] = colour();
        }
        z24_8 += zStep24_8;
        bgr24_8 = _mm_add_epi32(bgr24_8, bgrStep24_8);
    }
    void skip(int32_t n) {
        z24_8 = raster_detail::advancedBy(z24_8, zStep24_8, n);
        bgr24_8 = raster_detail::advanceLanes(bgr24_8, bgrStep24_8, n);
    }

    // The floor of each channel, packed to bytes; the fourth lane gives the top byte 0.
    uint32_t colour() const {
        __m128i whole = _mm_srai_epi32(bgr24_8, kFrac24_8);
        __m128i words = _mm_packs_epi32(whole, whole);
        __m128i bytes = _mm_packus_epi16(words, words);
        return uint32_t(_mm_cvtsi128_si32(bytes));
    }
};

// An end's blue, green and red as 32-bit lanes and 0 in the fourth: the depth and the
// three channels are read as one group of words, the depth shifted out.
inline __m128i channelLanes(const GouraudLineEnd& e) {
    static_assert(offsetof(GouraudLineEnd, r) == offsetof(GouraudLineEnd, z) + 2 &&
                  offsetof(GouraudLineEnd, b) == offsetof(GouraudLineEnd, z) + 6);
    const __m128i zrgb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&e.z));
    const __m128i rgb0 = _mm_srli_epi64(zrgb, 16);
    const __m128i bgr0 = _mm_shufflelo_epi16(rgb0, _MM_SHUFFLE(3, 0, 1, 2));
    return _mm_unpacklo_epi16(bgr0, _mm_setzero_si128());
}

// Depth, u and v in 24.8; the pixel is the whole texel at (floor(u), floor(v)). u and v
// share one 64-bit sum, u in the high half and v in the low: every v of the line lies
// between its two endpoint values, so it is never negative and never borrows from or
// carries into u, and one add steps both.
struct TexturedPixel {
    int32_t z24_8;
    int32_t zStep24_8;
    uint64_t uv24_8;
    uint64_t uvStep24_8;
    const uint32_t* map;
    uint32_t* pixels;
    int32_t* depth;

    void plot(ptrdiff_t offset) {
        if (z24_8 < depth[offset]) {
            const uint32_t u = uint32_t(uv24_8 >> 40);
            const uint32_t vRow = (uint32_t(uv24_8) & ~0xFFu) * (kMapSize / kOne24_8);
            // A coordinate of 512 (one past the edge) wraps instead of leaving the map.
            depth[offset] = z24_8;
            pixels[offset] = map[(vRow + u) & kMapIndexMask];
        }
        z24_8 += zStep24_8;
        uv24_8 += uvStep24_8;
    }
    void skip(int32_t n) {
        z24_8 = raster_detail::advancedBy(z24_8, zStep24_8, n);
        uv24_8 += uvStep24_8 * uint64_t(n);
    }
};

// u in the high half, v in the low half, each taken modulo 2^32.
inline uint64_t packUV(int32_t u, int32_t v) {
    return uint64_t(uint32_t(u)) << 32 | uint32_t(v);
}

[[gnu::always_inline]] inline void gouraudLine(const GouraudLineEnd& first,
                                               const GouraudLineEnd& second, RenderTarget target) {
    const GouraudLineEnd* a = &first;
    const GouraudLineEnd* b = &second;
    LineWalk walk;
    if (!planWalk(a, b, walk)) return;
    const __m128i from = channelLanes(*a);
    // The channel differences times 256 fit in a lane, and their quotients are those of
    // increment24_8.
    const __m128i change24_8 = _mm_slli_epi32(_mm_sub_epi32(channelLanes(*b), from), kFrac24_8);
    GouraudPixel pixel{a->z * kOne24_8,
                       increment24_8(a->z, b->z, walk),
                       _mm_slli_epi32(from, kFrac24_8),
                       divideLanes(change24_8, walk.reciprocal),
                       target.pixels,
                       target.depth};
    walkLineInBand(walk, a->y, target.rows, pixel);
}

[[gnu::always_inline]] inline void texturedLine(const TexturedLineEnd& first,
                                                const TexturedLineEnd& second, const uint32_t* map,
                                                RenderTarget target) {
    const TexturedLineEnd* a = &first;
    const TexturedLineEnd* b = &second;
    LineWalk walk;
    if (!planWalk(a, b, walk)) return;
    // The step is u's step times 2^32 plus v's, summed in 64 bits: a negative v step's
    // borrow then comes out of u's half as it does in u times 2^32 plus v.
    const int32_t vStep24_8 = increment24_8(a->v, b->v, walk);
    const uint64_t uvStep24_8 =
        (uint64_t(uint32_t(increment24_8(a->u, b->u, walk))) << 32) + uint64_t(int64_t(vStep24_8));
    TexturedPixel pixel{a->z * kOne24_8,
                        increment24_8(a->z, b->z, walk),
                        packUV(a->u * kOne24_8, a->v * kOne24_8),
                        uvStep24_8,
                        map,
                        target.pixels,
                        target.depth};
    walkLineInBand(walk, a->y, target.rows, pixel);
}

}  // namespace depth_line_detail

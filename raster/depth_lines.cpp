// Depth-tested lines: one walk over the pixels, shared by the Gouraud and the textured
// line, each of which supplies what a pixel gets.
//
// Every value here stays inside 32 bits: both endpoints lie in the frame, so a line has
// at most 1199 steps, and an attribute difference of a 16-bit value times 256 is below
// 2^25. Pixel i's value lies between the two endpoint values because the increments
// truncate toward zero, so no sum can overflow.

#include <emmintrin.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "raster/lines.h"
#include "raster/triangle_setup.h"

using raster_detail::divideTruncating;
using raster_detail::divisionReciprocal;
using raster_detail::kOne24_8;

namespace {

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

template <typename End>
bool insideFrame(const End& e) {
    return e.x >= 0 && e.y >= 0 && e.x < kFrameWidth && e.y < kFrameHeight;
}

// 24.8 change per pixel of a value going from `from` at A to `to` at B.
int32_t increment24_8(int32_t from, int32_t to, const LineWalk& walk) {
    return divideTruncating((to - from) * kOne24_8, walk.reciprocal);
}

// Orders the endpoints so that `a` is the start, and plans the walk. False when nothing
// is drawn: an endpoint outside the frame (lines are never clipped) or a single point.
template <typename End>
bool planWalk(End& a, End& b, LineWalk& walk) {
    if (!insideFrame(a) || !insideFrame(b)) return false;
    const int32_t dx = std::abs(b.x - a.x);
    const int32_t dy = std::abs(b.y - a.y);
    // Lines steeper than the diagonal (vertical ones included) step by rows from the
    // smaller y, the rest by columns from the smaller x.
    const bool byRows = dx < dy;
    if (byRows ? b.y < a.y : b.x < a.x) std::swap(a, b);
    walk.count = byRows ? dy : dx;
    if (walk.count == 0) return false;
    walk.reciprocal = divisionReciprocal(walk.count);
    walk.byRows = byRows;
    if (byRows) {
        walk.major = a.y * kFrameWidth;
        walk.minor24_8 = a.x * kOne24_8;
        walk.minorSlope24_8 = increment24_8(a.x, b.x, walk);
    } else {
        walk.major = a.x;
        walk.minor24_8 = a.y * kOne24_8;
        walk.minorSlope24_8 = increment24_8(a.y, b.y, walk);
    }
    return true;
}

// Visits the walk's pixels in order; `pixel.plot(offset)` depth-tests and writes one
// pixel and advances the attributes to the next.
template <int32_t MajorStride, int32_t MinorStride, typename Pixel>
void walkStrides(const LineWalk& walk, Pixel pixel) {
    int32_t major = walk.major;
    int32_t minor24_8 = walk.minor24_8;
    const int32_t slope24_8 = walk.minorSlope24_8;
    for (int32_t left = walk.count; left > 0; --left) {
        pixel.plot(major + (minor24_8 >> 8) * MinorStride);
        major += MajorStride;
        minor24_8 += slope24_8;
    }
}

template <typename Pixel>
void walkLine(const LineWalk& walk, const Pixel& pixel) {
    // The strides as constants, one loop per stepping direction.
    if (walk.byRows)
        walkStrides<kFrameWidth, 1>(walk, pixel);
    else
        walkStrides<1, kFrameWidth>(walk, pixel);
}

// Depth and the three channels as 24.8 lanes (depth, blue, green, red), one packed add
// per pixel.
struct GouraudPixel {
    __m128i attrs24_8;
    __m128i step24_8;
    uint32_t* pixels;
    int32_t* depth;

    void plot(int32_t offset) {
        int32_t z24_8 = _mm_cvtsi128_si32(attrs24_8);
        if (z24_8 < depth[offset]) {
            depth[offset] = z24_8;
            pixels[offset] = colour();
        }
        attrs24_8 = _mm_add_epi32(attrs24_8, step24_8);
    }

    // Blue, green, red to the low lanes, floor of each, packed to bytes; the top byte
    // (depth's lane) is cleared.
    uint32_t colour() const {
        __m128i bgrz = _mm_shuffle_epi32(attrs24_8, _MM_SHUFFLE(0, 3, 2, 1));
        __m128i whole = _mm_srai_epi32(bgrz, 8);
        __m128i words = _mm_packs_epi32(whole, whole);
        __m128i bytes = _mm_packus_epi16(words, words);
        return uint32_t(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFFu;
    }
};

// Depth, u and v in 24.8; the pixel is the whole texel at (floor(u), floor(v)).
struct TexturedPixel {
    int32_t z24_8, u24_8, v24_8;
    int32_t zStep24_8, uStep24_8, vStep24_8;
    const uint32_t* map;
    uint32_t* pixels;
    int32_t* depth;

    void plot(int32_t offset) {
        if (z24_8 < depth[offset]) {
            // A coordinate of 512 (one past the edge) wraps instead of leaving the map.
            uint32_t texel =
                (uint32_t(v24_8 >> 8) * kMapSize + uint32_t(u24_8 >> 8)) & kMapIndexMask;
            depth[offset] = z24_8;
            pixels[offset] = map[texel];
        }
        z24_8 += zStep24_8;
        u24_8 += uStep24_8;
        v24_8 += vStep24_8;
    }
};

}  // namespace

void drawGouraudLine(const GouraudLineEnd& first, const GouraudLineEnd& second,
                     RenderTarget target) {
    GouraudLineEnd a = first;
    GouraudLineEnd b = second;
    LineWalk walk;
    if (!planWalk(a, b, walk)) return;
    GouraudPixel pixel{
        _mm_setr_epi32(a.z * kOne24_8, a.b * kOne24_8, a.g * kOne24_8, a.r * kOne24_8),
        _mm_setr_epi32(increment24_8(a.z, b.z, walk), increment24_8(a.b, b.b, walk),
                       increment24_8(a.g, b.g, walk), increment24_8(a.r, b.r, walk)),
        target.pixels, target.depth};
    walkLine(walk, pixel);
}

void drawTexturedLine(const TexturedLineEnd& first, const TexturedLineEnd& second,
                      const uint32_t* map, RenderTarget target) {
    TexturedLineEnd a = first;
    TexturedLineEnd b = second;
    LineWalk walk;
    if (!planWalk(a, b, walk)) return;
    TexturedPixel pixel{a.z * kOne24_8,
                        a.u * kOne24_8,
                        a.v * kOne24_8,
                        increment24_8(a.z, b.z, walk),
                        increment24_8(a.u, b.u, walk),
                        increment24_8(a.v, b.v, walk),
                        map,
                        target.pixels,
                        target.depth};
    walkLine(walk, pixel);
}

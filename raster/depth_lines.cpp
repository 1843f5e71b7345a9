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

namespace {

constexpr int32_t kFrac24_8 = 256;  // one in 24.8

// How a line steps through both buffers (same pitch, so one offset serves both).
// Major axis: one pixel per step. Minor axis (steep and shallow lines only): a 24.8
// position whose floor picks the pixel; it moves less than one pixel per step, so its
// floor stays or moves one pixel in the slope's direction.
struct LineWalk {
    int32_t start = 0;           // offset of the start endpoint A
    int32_t count = 0;           // pixels drawn: A included, B excluded
    int32_t majorStep = 0;       // offset change per pixel (the whole change on fixed strides)
    bool fixedStride = true;     // vertical, horizontal and diagonal lines
    int32_t minorPos24_8 = 0;    // minor coordinate of A
    int32_t minorSlope24_8 = 0;  // minor coordinate change per pixel, truncated toward zero
    int32_t minorStep = 0;       // offset change when the minor floor moves
};

template <typename End>
bool insideFrame(const End& e) {
    return e.x >= 0 && e.y >= 0 && e.x < kFrameWidth && e.y < kFrameHeight;
}

// 24.8 change per pixel of a value going from `from` at A to `to` at B in n pixels.
int32_t increment24_8(int32_t from, int32_t to, int32_t n) {
    return (to - from) * kFrac24_8 / n;
}

// Orders the endpoints so that `a` is the start, and plans the walk. False when nothing
// is drawn: an endpoint outside the frame (lines are never clipped) or a single point.
template <typename End>
bool planWalk(End& a, End& b, LineWalk& walk) {
    if (!insideFrame(a) || !insideFrame(b)) return false;
    int32_t dx = b.x - a.x;
    int32_t dy = b.y - a.y;
    bool vertical = dx == 0;
    bool horizontal = !vertical && dy == 0;
    bool diagonal = !vertical && !horizontal && std::abs(dx) == std::abs(dy);
    bool steep = !vertical && !horizontal && !diagonal && std::abs(dx) < std::abs(dy);

    // Vertical and steep lines start at the smaller y, the rest at the smaller x.
    bool majorY = vertical || steep;
    if (majorY ? b.y < a.y : b.x < a.x) std::swap(a, b);
    walk.count = majorY ? b.y - a.y : b.x - a.x;
    if (walk.count == 0) return false;

    walk.start = a.y * kFrameWidth + a.x;
    walk.fixedStride = vertical || horizontal || diagonal;
    walk.majorStep = majorY ? kFrameWidth : 1;
    if (diagonal) walk.majorStep = b.y > a.y ? kFrameWidth + 1 : 1 - kFrameWidth;
    if (walk.fixedStride) return true;

    // Steep: x is minor and moves by one column; shallow: y is minor and moves by one row.
    int32_t minorA = steep ? a.x : a.y;
    int32_t minorB = steep ? b.x : b.y;
    walk.minorPos24_8 = minorA * kFrac24_8;
    walk.minorSlope24_8 = increment24_8(minorA, minorB, walk.count);
    int32_t minorPitch = steep ? 1 : kFrameWidth;
    walk.minorStep = walk.minorSlope24_8 < 0 ? -minorPitch : minorPitch;
    return true;
}

// Visits the walk's pixels in order; `pixel.plot(offset)` depth-tests and writes one
// pixel and advances the attributes to the next.
template <typename Pixel>
void walkLine(const LineWalk& walk, Pixel& pixel) {
    int32_t offset = walk.start;
    if (walk.fixedStride) {
        for (int32_t i = 0; i < walk.count; ++i, offset += walk.majorStep) pixel.plot(offset);
        return;
    }
    int32_t minorPos24_8 = walk.minorPos24_8;
    int32_t minorPixel = minorPos24_8 >> 8;
    for (int32_t i = 0; i < walk.count; ++i) {
        pixel.plot(offset);
        minorPos24_8 += walk.minorSlope24_8;
        int32_t nextMinor = minorPos24_8 >> 8;
        offset += walk.majorStep + (nextMinor != minorPixel ? walk.minorStep : 0);
        minorPixel = nextMinor;
    }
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
                (uint32_t(v24_8 >> 8) * kTexMapSize + uint32_t(u24_8 >> 8)) & kTexIndexMask;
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
    int32_t n = walk.count;
    GouraudPixel pixel{
        _mm_setr_epi32(a.z * kFrac24_8, a.b * kFrac24_8, a.g * kFrac24_8, a.r * kFrac24_8),
        _mm_setr_epi32(increment24_8(a.z, b.z, n), increment24_8(a.b, b.b, n),
                       increment24_8(a.g, b.g, n), increment24_8(a.r, b.r, n)),
        target.pixels, target.depth};
    walkLine(walk, pixel);
}

void drawTexturedLine(const TexturedLineEnd& first, const TexturedLineEnd& second,
                      const uint32_t* map, RenderTarget target) {
    TexturedLineEnd a = first;
    TexturedLineEnd b = second;
    LineWalk walk;
    if (!planWalk(a, b, walk)) return;
    int32_t n = walk.count;
    TexturedPixel pixel{a.z * kFrac24_8,
                        a.u * kFrac24_8,
                        a.v * kFrac24_8,
                        increment24_8(a.z, b.z, n),
                        increment24_8(a.u, b.u, n),
                        increment24_8(a.v, b.v, n),
                        map,
                        target.pixels,
                        target.depth};
    walkLine(walk, pixel);
}

// Exact box filtering in integers. Along each axis, lengths are counted in units of
// 1 / gcd(source size, destination size) of the image, so that every pixel edge of both
// images falls on a whole unit: a source pixel is `srcUnit` units long, a destination
// pixel `dstUnit`, and a source pixel's weight in a destination pixel is the number of
// units they share. The weights of one destination pixel sum to dstUnit x dstUnit of the
// two axes, which the channel sums are divided by.
#include "export/area_scale.h"

#include <emmintrin.h>

#include <algorithm>
#include <numeric>

namespace {

struct Axis {
    int64_t srcUnit;
    int64_t dstUnit;
};

Axis makeAxis(int srcSize, int dstSize) {
    const int g = std::gcd(srcSize, dstSize);
    return {dstSize / g, srcSize / g};
}

int64_t firstSource(const Axis& a, int64_t d) {
    return d * a.dstUnit / a.srcUnit;
}
int64_t lastSource(const Axis& a, int64_t d) {
    return ((d + 1) * a.dstUnit - 1) / a.srcUnit;
}
int64_t weight(const Axis& a, int64_t s, int64_t d) {
    return std::min((s + 1) * a.srcUnit, (d + 1) * a.dstUnit) -
           std::max(s * a.srcUnit, d * a.dstUnit);
}

uint32_t packChannels(uint64_t r, uint64_t g, uint64_t b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Any sizes: 64-bit sums per channel, one destination pixel at a time.
void scaleAnySize(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
                  int dstWidth, int dstHeight, int dstPitch, int firstRow, int endRow) {
    const Axis ax = makeAxis(srcWidth, dstWidth);
    const Axis ay = makeAxis(srcHeight, dstHeight);
    const uint64_t total = uint64_t(ax.dstUnit * ay.dstUnit);
    // floor(sum / total + 1/2) is (sum + floor(total / 2)) / total for odd totals too.
    const uint64_t half = total / 2;
    for (int dy = firstRow; dy < endRow; ++dy) {
        const int64_t sy0 = firstSource(ay, dy), sy1 = lastSource(ay, dy);
        for (int dx = 0; dx < dstWidth; ++dx) {
            const int64_t sx0 = firstSource(ax, dx), sx1 = lastSource(ax, dx);
            uint64_t r = 0, g = 0, b = 0;
            for (int64_t sy = sy0; sy <= sy1; ++sy) {
                const uint32_t* row = src + sy * srcPitch;
                uint64_t rowR = 0, rowG = 0, rowB = 0;
                for (int64_t sx = sx0; sx <= sx1; ++sx) {
                    const uint64_t w = uint64_t(weight(ax, sx, dx));
                    rowR += w * (row[sx] >> 16 & 0xFF);
                    rowG += w * (row[sx] >> 8 & 0xFF);
                    rowB += w * (row[sx] & 0xFF);
                }
                const uint64_t w = uint64_t(weight(ay, sy, dy));
                r += w * rowR;
                g += w * rowG;
                b += w * rowB;
            }
            dst[std::ptrdiff_t{dy} * dstPitch + dx] =
                packChannels((r + half) / total, (g + half) / total, (b + half) / total);
        }
    }
}

// The fast case: a whole number of source columns per destination column (each with
// weight 1), so a row's share is a plain sum of `k` pixels, and small enough totals for
// 16-bit lanes. The limits keep every lane in range: a row sum is at most 255 x 128 (signed
// 16 bits, as the multiply-add wants), the total D below 4096 so that the rounding
// division by D is exact as a multiply by ceil(2^32 / D) for sums below 256 D, and at most
// kMaxRows source rows feed one destination row.
constexpr int kMaxColumnsPerPixel = 128;
constexpr int kMaxTotal = 4095;
constexpr int kMaxRows = 64;

bool fitsFastCase(int srcWidth, int dstWidth, const Axis& ay) {
    if (srcWidth % dstWidth != 0 || srcWidth / dstWidth > kMaxColumnsPerPixel) return false;
    const int64_t total = srcWidth / dstWidth * ay.dstUnit;
    const int64_t rows = (ay.dstUnit + ay.srcUnit - 1) / ay.srcUnit + 1;
    return total >= 2 && total <= kMaxTotal && rows <= kMaxRows;
}

// The 16-bit channel sums of `k` pixels, split over the two halves of the result. A
// nonzero kColumns fixes k at compile time, so the loads unroll.
template <int kColumns>
[[gnu::always_inline]] inline __m128i sumPixels(const uint32_t* p, int runTimeK) {
    const int k = kColumns != 0 ? kColumns : runTimeK;
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
    int i = 0;
    for (; i + 4 <= k; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        sum = _mm_add_epi16(sum, _mm_unpacklo_epi8(four, zero));
        sum = _mm_add_epi16(sum, _mm_unpackhi_epi8(four, zero));
    }
    if (i + 2 <= k) {
        const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
        sum = _mm_add_epi16(sum, _mm_unpacklo_epi8(two, zero));
        i += 2;
    }
    if (i < k) sum = _mm_add_epi16(sum, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[i])), zero));
    return sum;
}

// floor(n / d) in each 32-bit lane, from the high half of n x ceil(2^32 / d).
__m128i divideLanes(__m128i n, __m128i reciprocal) {
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(n, reciprocal), 32);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(n, 32), reciprocal);
    const __m128i highHalves = _mm_set_epi32(-1, 0, -1, 0);
    return _mm_or_si128(even, _mm_and_si128(odd, highHalves));
}

template <int kColumns>
void scaleWholeColumns(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch,
                       uint32_t* dst, int dstWidth, int dstHeight, int dstPitch, int firstRow,
                       int endRow) {
    const int k = srcWidth / dstWidth;
    const Axis ay = makeAxis(srcHeight, dstHeight);
    const uint32_t total = uint32_t(k * ay.dstUnit);
    const __m128i half = _mm_set1_epi32(int(total / 2));
    const __m128i reciprocal = _mm_set1_epi32(int((0x100000000ull + total - 1) / total));
    // Source rows go in pairs, so one multiply-add weighs both: lanes hold the two rows'
    // sums of a channel side by side, against (weight a, weight b).
    const uint32_t* rowsA[kMaxRows / 2 + 1];
    const uint32_t* rowsB[kMaxRows / 2 + 1];
    __m128i weights[kMaxRows / 2 + 1];
    for (int dy = firstRow; dy < endRow; ++dy) {
        const int64_t sy0 = firstSource(ay, dy), sy1 = lastSource(ay, dy);
        int pairs = 0;
        for (int64_t sy = sy0; sy <= sy1; sy += 2, ++pairs) {
            const bool single = sy == sy1;  // an odd row out pairs with itself at weight 0
            const int64_t wa = weight(ay, sy, dy), wb = single ? 0 : weight(ay, sy + 1, dy);
            rowsA[pairs] = src + sy * srcPitch;
            rowsB[pairs] = single ? rowsA[pairs] : rowsA[pairs] + srcPitch;
            weights[pairs] = _mm_set1_epi32(int(uint32_t(wb) << 16 | uint32_t(wa)));
        }
        uint32_t* out = dst + std::ptrdiff_t{dy} * dstPitch;
        for (int dx = 0; dx < dstWidth; ++dx) {
            const std::ptrdiff_t column = std::ptrdiff_t{dx} * k;
            __m128i sums = _mm_setzero_si128();
            for (int p = 0; p < pairs; ++p) {
                const __m128i a = sumPixels<kColumns>(rowsA[p] + column, k);
                const __m128i b = sumPixels<kColumns>(rowsB[p] + column, k);
                // Interleaving folds the two halves: lanes (a, b) of each channel.
                const __m128i ab =
                    _mm_add_epi16(_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b));
                sums = _mm_add_epi32(sums, _mm_madd_epi16(ab, weights[p]));
            }
            const __m128i mean = divideLanes(_mm_add_epi32(sums, half), reciprocal);
            const __m128i words = _mm_packs_epi32(mean, mean);
            const __m128i bytes = _mm_packus_epi16(words, words);
            out[dx] = uint32_t(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFF;
        }
    }
}

}  // namespace

void areaScale(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
               int dstWidth, int dstHeight, int dstPitch) {
    areaScaleRows(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch, 0,
                  dstHeight);
}

void areaScaleRows(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, uint32_t* dst,
                   int dstWidth, int dstHeight, int dstPitch, int firstRow, int endRow) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, dstHeight);
    if (endRow <= firstRow) return;
    if (fitsFastCase(srcWidth, dstWidth, makeAxis(srcHeight, dstHeight))) {
        // Four and six columns per pixel are the grid's tiles, beside the panel and not.
        switch (srcWidth / dstWidth) {
            case 4:
                scaleWholeColumns<4>(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight,
                                     dstPitch, firstRow, endRow);
                break;
            case 6:
                scaleWholeColumns<6>(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight,
                                     dstPitch, firstRow, endRow);
                break;
            default:
                scaleWholeColumns<0>(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight,
                                     dstPitch, firstRow, endRow);
                break;
        }
    } else {
        scaleAnySize(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch,
                     firstRow, endRow);
    }
}

ScaledRows areaScaleSourceRows(int srcHeight, int dstHeight, int firstRow, int endRow) {
    if (srcHeight <= 0 || dstHeight <= 0 || endRow <= firstRow) return {0, 0};
    const Axis a = makeAxis(srcHeight, dstHeight);
    return {int(firstSource(a, firstRow)), int(lastSource(a, endRow - 1)) + 1};
}

ScaledRows areaScaleRowsReading(int srcHeight, int dstHeight, int firstRow, int endRow) {
    if (srcHeight <= 0 || dstHeight <= 0 || endRow <= firstRow) return {0, 0};
    const Axis a = makeAxis(srcHeight, dstHeight);
    // A source row covers units s * srcUnit .. (s + 1) * srcUnit, a destination row
    // d * dstUnit .. (d + 1) * dstUnit.
    return {int(firstRow * a.srcUnit / a.dstUnit), int((endRow * a.srcUnit - 1) / a.dstUnit) + 1};
}

// The area filter against a plain per-pixel area average.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "export/area_scale.h"

namespace {

// Each destination pixel from every source pixel it overlaps, in units of
// 1 / (srcWidth x dstWidth) by 1 / (srcHeight x dstHeight) of the image, where both pixel
// grids fall on whole units; the mean rounded to nearest, halves up.
uint32_t referencePixel(const uint32_t* src, int sw, int sh, int pitch, int dw, int dh, int dx,
                        int dy) {
    const int64_t x0 = int64_t{dx} * sw, x1 = x0 + sw;  // in units of 1 / dw source pixels
    const int64_t y0 = int64_t{dy} * sh, y1 = y0 + sh;
    uint64_t sum[3] = {0, 0, 0};
    for (int sy = int(y0 / dh); sy < sh && int64_t{sy} * dh < y1; ++sy) {
        const int64_t oy = std::min(int64_t{sy + 1} * dh, y1) - std::max(int64_t{sy} * dh, y0);
        for (int sx = int(x0 / dw); sx < sw && int64_t{sx} * dw < x1; ++sx) {
            const int64_t ox = std::min(int64_t{sx + 1} * dw, x1) - std::max(int64_t{sx} * dw, x0);
            const uint32_t p = src[sy * pitch + sx];
            for (int c = 0; c < 3; ++c) sum[c] += uint64_t(ox * oy) * (p >> (8 * c) & 0xFF);
        }
    }
    const uint64_t area = uint64_t(sw) * uint64_t(sh);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= uint32_t((2 * sum[c] + area) / (2 * area)) << (8 * c);
    return out;
}

enum class Fill { Random, ZeroOrOne, White };

std::vector<uint32_t> makeImage(int height, int pitch, Fill fill, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> image(std::size_t(pitch) * height);
    for (uint32_t& p : image) {
        switch (fill) {
            case Fill::Random:
                p = uint32_t(random());  // the top byte too: it must not count
                break;
            case Fill::ZeroOrOne:  // many means end in exactly one half
                p = uint32_t(random()) & 0x01010101;
                break;
            case Fill::White:
                p = 0xFFFFFFFF;
                break;
        }
    }
    return image;
}

struct ScaleCase {
    int srcWidth, srcHeight, dstWidth, dstHeight;
};

}  // namespace

TEST(AreaScale, EqualsThePlainAreaAverage) {
    const ScaleCase cases[] = {
        {1200, 675, 300, 168},  // a grid tile
        {1200, 675, 200, 168},  // a grid tile beside the side panel
        {1200, 705, 320, 188},  // no whole number of columns per pixel
        {37, 23, 11, 7},        // sizes without a common factor
        {7, 5, 16, 12},         // enlarging
        {10, 6, 10, 6},         // the same size
        {35, 9, 7, 4},          // five columns per pixel
        {21, 10, 3, 4},         // seven columns per pixel, rows shared unevenly
        {8, 100, 2, 3},         // many rows per pixel
        {40, 30, 1, 1},         // all into one pixel
        {3, 1, 2, 1},          {2, 1, 1, 1},
    };
    uint32_t seed = 1;
    for (const ScaleCase& c : cases) {
        for (Fill fill : {Fill::Random, Fill::ZeroOrOne, Fill::White}) {
            // Pitches wider than the images, and a guard value beside every row of dst.
            const int srcPitch = c.srcWidth + 3, dstPitch = c.dstWidth + 2;
            const std::vector<uint32_t> src = makeImage(c.srcHeight, srcPitch, fill, seed++);
            std::vector<uint32_t> dst(std::size_t(dstPitch) * c.dstHeight, 0xDEADBEEF);
            areaScale(src.data(), c.srcWidth, c.srcHeight, srcPitch, dst.data(), c.dstWidth,
                      c.dstHeight, dstPitch);
            for (int y = 0; y < c.dstHeight; ++y) {
                for (int x = 0; x < dstPitch; ++x) {
                    const uint32_t want =
                        x < c.dstWidth ? referencePixel(src.data(), c.srcWidth, c.srcHeight,
                                                        srcPitch, c.dstWidth, c.dstHeight, x, y)
                                       : 0xDEADBEEF;
                    ASSERT_EQ(dst[std::size_t(y) * dstPitch + x], want)
                        << c.srcWidth << "x" << c.srcHeight << " -> " << c.dstWidth << "x"
                        << c.dstHeight << " fill " << int(fill) << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(AreaScale, HalvesRoundUpAndOneColourStays) {
    const uint32_t pair[2] = {0x00000000, 0x00010203};
    uint32_t out = 0;
    areaScale(pair, 2, 1, 2, &out, 1, 1, 1);
    EXPECT_EQ(out, 0x00010102u);  // 0.5 -> 1, 1 -> 1, 1.5 -> 2

    const std::vector<uint32_t> grey(1200 * 675, 0xFF808080);
    std::vector<uint32_t> tile(300 * 168, 0);
    areaScale(grey.data(), 1200, 675, 1200, tile.data(), 300, 168, 300);
    for (uint32_t p : tile) ASSERT_EQ(p, 0x00808080u);
}

TEST(AreaScale, EmptySizesWriteNothing) {
    const uint32_t src[4] = {1, 2, 3, 4};
    uint32_t dst[4] = {9, 9, 9, 9};
    for (const ScaleCase& c : {ScaleCase{0, 2, 2, 2}, ScaleCase{2, -1, 2, 2}, ScaleCase{2, 2, 0, 2},
                               ScaleCase{2, 2, 2, -3}}) {
        areaScale(src, c.srcWidth, c.srcHeight, 2, dst, c.dstWidth, c.dstHeight, 2);
        for (uint32_t p : dst) EXPECT_EQ(p, 9u);
    }
}

TEST(AreaScale, RowsAloneAreTheWholeScalingsRowsFromTheSourceRowsNamed) {
    const ScaleCase cases[] = {
        {1200, 675, 300, 168},  // the fast case
        {37, 23, 11, 7},        // any sizes
        {7, 5, 16, 12},         // enlarging: source rows shared by destination rows
    };
    uint32_t seed = 7;
    for (const ScaleCase& c : cases) {
        const std::vector<uint32_t> src = makeImage(c.srcHeight, c.srcWidth, Fill::Random, seed++);
        std::vector<uint32_t> whole(std::size_t(c.dstWidth) * c.dstHeight);
        areaScale(src.data(), c.srcWidth, c.srcHeight, c.srcWidth, whole.data(), c.dstWidth,
                  c.dstHeight, c.dstWidth);
        for (int first = 0; first < c.dstHeight; first += 3) {
            const int end = std::min(first + 1 + first % 5, c.dstHeight);
            const ScaledRows read = areaScaleSourceRows(c.srcHeight, c.dstHeight, first, end);
            // Every other source row poisoned: a row read that is not named shows.
            std::vector<uint32_t> named(src.size(), 0x00FFFFFF);
            std::copy(src.begin() + read.first * c.srcWidth, src.begin() + read.end * c.srcWidth,
                      named.begin() + read.first * c.srcWidth);
            std::vector<uint32_t> rows(whole.size(), 0xDEADBEEF);
            areaScaleRows(named.data(), c.srcWidth, c.srcHeight, c.srcWidth, rows.data(),
                          c.dstWidth, c.dstHeight, c.dstWidth, first, end);
            for (int i = 0; i < int(rows.size()); ++i) {
                const int y = i / c.dstWidth;
                ASSERT_EQ(rows[i], y >= first && y < end ? whole[i] : 0xDEADBEEF)
                    << c.srcWidth << "x" << c.srcHeight << " rows " << first << ".." << end
                    << " at " << i % c.dstWidth << ", " << y;
            }
            // The destination rows that any of these source rows weigh in: exactly those
            // whose source rows meet them.
            const ScaledRows reading =
                areaScaleRowsReading(c.srcHeight, c.dstHeight, read.first, read.end);
            for (int d = 0; d < c.dstHeight; ++d) {
                const ScaledRows own = areaScaleSourceRows(c.srcHeight, c.dstHeight, d, d + 1);
                EXPECT_EQ(d >= reading.first && d < reading.end,
                          own.first < read.end && own.end > read.first)
                    << c.srcWidth << "x" << c.srcHeight << " row " << d;
            }
        }
    }
}

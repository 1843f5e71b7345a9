// The Gouraud triangle: channels in whole units at span ends, 24.8 inside a span.
#include <gtest/gtest.h>

#include "raster/spans.h"
#include "raster/triangles.h"
#include "tests/raster_test_support.h"

namespace {

using raster_test::at;
using raster_test::TestTarget;

constexpr uint32_t red(uint32_t p) {
    return p >> 16 & 0xFF;
}
constexpr uint32_t green(uint32_t p) {
    return p >> 8 & 0xFF;
}
constexpr uint32_t blue(uint32_t p) {
    return p & 0xFF;
}

const auto kSpans = {gouraudSpan, gouraudSpanScalar};

TEST(RasterGouraud, SameColourAtEveryCornerFillsWithExactlyThatColour) {
    TestTarget t;
    GouraudVertex v[3] = {{at(-20, 3), 10, 200, 100, 7},
                          {at(700, 90), 3000, 200, 100, 7},
                          {at(90, 600), 700, 200, 100, 7}};
    drawGouraudTriangle(v, t.target());
    int drawn = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            if (t.pixel(x, y) == 0) continue;
            ++drawn;
            ASSERT_EQ(t.pixel(x, y), 0xFFC86407u) << x << ", " << y;
        }
    }
    EXPECT_GT(drawn, 100000);
}

// Red rises 0..255, green falls 255..0 and blue rises 0..128 (step 128, truncated from
// 128.5) over 255 pixels; the right end is not drawn.
TEST(RasterGouraud, ChannelRampOverWidth255StepsOneUnitPerPixel) {
    for (auto span : kSpans) {
        TestTarget t;
        span(9, {0, 100 << 8, 0, 255, 0}, {255, 100 << 8, 255, 0, 128}, t.target());
        for (uint32_t x = 0; x < 255; ++x) {
            uint32_t p = t.pixel(int(x), 9);
            ASSERT_EQ(p >> 24, 0xFFu);
            ASSERT_EQ(red(p), x);
            ASSERT_EQ(green(p), 255 - x);
            ASSERT_EQ(blue(p), x / 2);
        }
        EXPECT_EQ(t.pixel(255, 9), 0u);
    }
}

// Red climbs 3 units over 4 rows (192 per row in 24.8); each row's ends keep only the
// whole part: 0, 0, 1, 2.
TEST(RasterGouraud, SpanEndsCarryWholeChannelUnitsFromRowToRow) {
    TestTarget t;
    GouraudVertex v[3] = {
        {at(0, 0), 100, 0, 0, 0}, {at(8, 0), 100, 0, 0, 0}, {at(0, 4), 100, 3, 0, 0}};
    drawGouraudTriangle(v, t.target());
    const uint32_t expectedRed[4] = {0, 0, 1, 2};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8 - 2 * y; ++x) ASSERT_EQ(red(t.pixel(x, y)), expectedRed[y]) << y;
        EXPECT_EQ(t.pixel(8 - 2 * y, y), 0u);
    }
}

// Across column 0 the span starts with the depth it has there unclipped and with each
// channel's unclipped value rounded down to a unit; further right the channels may lag
// the unclipped ones by less than one unit.
TEST(RasterGouraud, SpanAcrossColumnZeroStartsWithTheUnclippedValuesRoundedDown) {
    for (auto span : kSpans) {
        TestTarget clipped, whole;
        GouraudEnd left{-37, 300 << 8, 10, 250, 77}, right{163, 900 << 8, 240, 3, 78};
        span(2, left, right, clipped.target());
        left.x += 37;
        right.x += 37;
        span(2, left, right, whole.target());
        EXPECT_EQ(clipped.pixel(0, 2), whole.pixel(37, 2));
        for (int x = 0; x < 163; ++x) {
            uint32_t c = clipped.pixel(x, 2), w = whole.pixel(x + 37, 2);
            ASSERT_EQ(clipped.depth(x, 2), whole.depth(x + 37, 2)) << x;
            ASSERT_TRUE(red(c) == red(w) || red(c) + 1 == red(w)) << x;
            ASSERT_TRUE(green(c) == green(w) || green(c) + 1 == green(w)) << x;
            ASSERT_TRUE(blue(c) == blue(w) || blue(c) + 1 == blue(w)) << x;
        }
    }
}

// Red falls from 1 to 0 over 8 pixels (step -32); clipping one pixel drops the advance of
// -32 to a whole -1, so red starts at 0 and then runs a fraction below zero, which reads
// as 255 (the last pixel, 6, is in the one-at-a-time tail of the 4-wide span).
TEST(RasterGouraud, ChannelJustBelowZeroAfterALeftClipShowsAs255InBothSpans) {
    for (auto span : kSpans) {
        TestTarget t;
        span(0, {-1, 100 << 8, 1, 0, 0}, {7, 100 << 8, 0, 0, 0}, t.target());
        EXPECT_EQ(t.pixel(0, 0), 0xFF000000u);
        for (int x = 1; x < 7; ++x) EXPECT_EQ(t.pixel(x, 0), 0xFFFF0000u) << x;
        EXPECT_EQ(t.pixel(7, 0), 0u);
    }
}

}  // namespace

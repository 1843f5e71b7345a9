// The flat triangles: one colour, and the far limits of the 16.16 and float depths.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "raster/spans.h"
#include "raster/triangles.h"
#include "tests/raster_test_support.h"

namespace {

using raster_test::at;
using raster_test::TestTarget;

// The clear constant is a bit pattern; the float-depth tests need it as the number it encodes.
constexpr float kFloatClear = std::bit_cast<float>(kDepthClearFloat);

TEST(RasterFlat, EveryPixelIsTheColourWithItsTopByteForced) {
    // The two colours differ only in their top byte, so both must come out the same.
    for (uint32_t colour : {0x00ABCDEFu, 0x12ABCDEFu}) {
        TestTarget fixed{0, kDepthClear16_16};
        TestTarget floats{0, kDepthClearFloat};
        FlatVertex v[3] = {{at(5, 3), 10}, {at(400, 100), 4000}, {at(90, 500), 700}};
        FlatFloatVertex vf[3] = {{at(5, 3), 10.5f}, {at(400, 100), 4000.0f}, {at(90, 500), 7.f}};
        drawFlatTriangle(v, colour, fixed.target());
        drawFlatTriangleFloatDepth(vf, colour, floats.target());
        for (TestTarget* t : {&fixed, &floats}) {
            int drawn = 0;
            for (int y = 0; y < kFrameHeight; ++y) {
                for (int x = 0; x < kFrameWidth; ++x) {
                    uint32_t p = t->pixel(x, y);
                    // The target is cleared to 0 and a drawn pixel has 0xFF on top, so 0 can only
                    // mean untouched.
                    if (p == 0) continue;
                    ++drawn;
                    ASSERT_EQ(p, 0xFFABCDEFu) << x << ", " << y;
                }
            }
            // The corners enclose about 94,000 pixels. This loose floor stops the loop above from
            // passing when nothing is drawn.
            EXPECT_GT(drawn, 50000);
        }
    }
}

TEST(RasterFlat, DepthOf5000OrMoreNeverShowsOnAClearedBuffer) {
    TestTarget t{0, kDepthClear16_16};
    FlatVertex far[3] = {{at(0, 0), 5000}, {at(300, 0), 5000}, {at(0, 300), 5000}};
    drawFlatTriangle(far, 0x123456, t.target());
    EXPECT_EQ(t.pixel(10, 10), 0u);

    // The refused face left the target untouched, so it can be reused for the nearest whole depth
    // that passes.
    FlatVertex near[3] = {{at(0, 0), 4999}, {at(300, 0), 4999}, {at(0, 300), 4999}};
    drawFlatTriangle(near, 0x123456, t.target());
    EXPECT_EQ(t.pixel(10, 10), 0xFF123456u);
    EXPECT_EQ(t.depth(10, 10), 4999 << 16);

    // From 4990 to 5010 over 200 pixels the step is 6553 (truncated from 6553.6), so the
    // depth stays below 5000.0 up to pixel 100.
    for (auto span : {flatSpan, flatSpanScalar}) {
        TestTarget s{0, kDepthClear16_16};
        span(20, {0, 4990 << 16}, {200, 5010 << 16}, 0x123456, s.target());
        // Pixel 100 depends on the truncation: 100 * 6553 = 655300, just short of the 655360 that
        // makes 10.0. An exact step would land on 5000.0 there and be refused.
        EXPECT_NE(s.pixel(100, 20), 0u);
        EXPECT_EQ(s.pixel(101, 20), 0u);
        EXPECT_EQ(s.pixel(199, 20), 0u);
    }
}

TEST(RasterFlatFloatDepth, DepthOf6000Point1NeverShowsOnAClearedBuffer) {
    TestTarget t{0, kDepthClearFloat};
    FlatFloatVertex far[3] = {
        {at(0, 0), kFloatClear}, {at(300, 0), kFloatClear}, {at(0, 300), kFloatClear}};
    drawFlatTriangleFloatDepth(far, 0x123456, t.target());
    EXPECT_EQ(t.pixel(10, 10), 0u);

    // The next float towards zero is the smallest possible step nearer, so together the two faces
    // pin the depth test to a strict less-than.
    float justNearer = std::nextafter(kFloatClear, 0.0f);
    FlatFloatVertex near[3] = {
        {at(0, 0), justNearer}, {at(300, 0), justNearer}, {at(0, 300), justNearer}};
    drawFlatTriangleFloatDepth(near, 0x123456, t.target());
    EXPECT_EQ(t.pixel(10, 10), 0xFF123456u);
    // Row 1 ends just before column 299. This far along, one upward rounding in the stepped depth
    // would reach the clear value and lose the pixel.
    EXPECT_EQ(t.pixel(297, 1), 0xFF123456u);
    EXPECT_EQ(std::bit_cast<float>(t.depth(10, 10)), justNearer);
}

// Spans of every width up to three groups plus a tail, drawn twice at the same depths:
// the first colour stays in group lanes and tail pixels alike.
TEST(RasterFlatFloatDepth, AtEqualDepthTheFirstSpanKeepsGroupAndTailPixels) {
    for (auto span : {flatSpanFloatDepth, flatSpanFloatDepthScalar}) {
        // One target serves all widths, because each width draws on its own row w.
        TestTarget t{0, kDepthClearFloat};
        for (int w = 1; w <= 15; ++w) {
            FlatFloatEnd left{3, 1000.3f}, right{3 + w, 1200.7f};
            span(w, left, right, 0x111111, t.target());
            span(w, left, right, 0x222222, t.target());
            for (int x = 3; x < 3 + w; ++x) ASSERT_EQ(t.pixel(x, w), 0xFF111111u) << w << " " << x;
            EXPECT_EQ(t.pixel(3 + w, w), 0u);
        }
    }
}

// The left clip moves the depth to column 0 in one step; lanes step from there.
TEST(RasterFlatFloatDepth, SpanAcrossColumnZeroStartsAtItsUnclippedDepth) {
    for (int cut : {1, 37}) {
        TestTarget clipped{0, kDepthClearFloat}, whole{0, kDepthClearFloat};
        // Depth rises 2900 over 200 pixels, 14.5 each, so a cut of 37 starts column 0 at 100 + 37
        // * 14.5 = 636.5.
        flatSpanFloatDepth(4, {-cut, 100.0f}, {200 - cut, 3000.0f}, 0x1, clipped.target());
        flatSpanFloatDepth(4, {0, 100.0f}, {200, 3000.0f}, 0x1, whole.target());
        for (int x = 0; x < 200 - cut; ++x) {
            float z = std::bit_cast<float>(clipped.depth(x, 4));
            // The two spans reach this depth by different additions, so tiny rounding differences
            // are allowed; being one pixel off would show as 14.5.
            ASSERT_NEAR(z, std::bit_cast<float>(whole.depth(x + cut, 4)), 1e-3f) << cut << " " << x;
        }
        EXPECT_EQ(clipped.pixel(200 - cut, 4), 0u);
    }
}

}  // namespace

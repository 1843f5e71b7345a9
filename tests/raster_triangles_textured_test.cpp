// The textured triangle: whole texels, refused coordinates, and a map that wraps.
#include <gtest/gtest.h>

#include "raster/spans.h"
#include "raster/triangles.h"
#include "tests/raster_test_support.h"

namespace {

using raster_test::at;
using raster_test::TestMap;
using raster_test::TestTarget;

int drawnPixels(const TestTarget& t) {
    int drawn = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) drawn += t.pixel(x, y) != 0;
    }
    return drawn;
}

// Any one of the six coordinates at 512 or more keeps the whole face off the screen.
TEST(RasterTextured, FaceWithACoordinateOf512OrMoreIsNotDrawn) {
    TestMap map;
    for (int corner = 0; corner < 3; ++corner) {
        for (bool onV : {false, true}) {
            for (uint16_t value : {uint16_t(511), uint16_t(512), uint16_t(65535)}) {
                TestTarget t;
                TexturedVertex v[3] = {{at(10, 10), 100, 5, 6},
                                       {at(300, 40), 100, 500, 7},
                                       {at(50, 400), 100, 8, 300}};
                (onV ? v[corner].v : v[corner].u) = value;
                drawTexturedTriangle(v, map.data(), t.target());
                EXPECT_EQ(drawnPixels(t) > 0, value < 512) << corner << onV << value;
            }
        }
    }
}

// One coordinate pair for all corners fills the face with texel (u, v), row v, column u,
// top byte included.
TEST(RasterTextured, OneCoordinateFillsWithThatWholeTexel) {
    TestMap map;
    map.at(7, 300) = 0x12345678;
    TestTarget t;
    TexturedVertex v[3] = {
        {at(-30, 10), 100, 7, 300}, {at(900, 40), 2000, 7, 300}, {at(50, 600), 10, 7, 300}};
    drawTexturedTriangle(v, map.data(), t.target());
    int drawn = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            if (t.pixel(x, y) == 0) continue;
            ++drawn;
            ASSERT_EQ(t.pixel(x, y), 0x12345678u) << x << ", " << y;
        }
    }
    EXPECT_GT(drawn, 100000);
}

// Spans take any 24.8 coordinates; the texel index wraps modulo 262,144 as one array.
TEST(RasterTextured, TexelIndexWrapsAroundTheMap) {
    struct Case {
        int u, v;
        int wrappedU, wrappedV;
    };
    const Case cases[] = {
        {3, 600, 3, 88},     // rows past the last wrap to the top
        {-1, 600, 511, 87},  // a negative column borrows from the row
        {512, 511, 0, 0},    // one past the last texel is the first
        {0, -1, 0, 511},     // a row above the map is its last row
        {1000, 70000, 488, 369},
    };
    TestMap map;
    for (auto span : {texturedSpan, texturedSpanScalar}) {
        for (const Case& c : cases) {
            TestTarget t;
            TexturedEnd left{0, c.u * 256, c.v * 256, 100}, right{9, c.u * 256, c.v * 256, 100};
            span(0, left, right, map.data(), t.target());
            for (int x = 0; x < 9; ++x) {
                ASSERT_EQ(t.pixel(x, 0), map.at(c.wrappedU, c.wrappedV)) << c.u << ", " << c.v;
            }
        }
    }
    EXPECT_TRUE(map.guardsIntact());
}

}  // namespace

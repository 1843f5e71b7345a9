// Span-level behaviour of the map-combining drawers: clipping, the rounding of the steps, and
// the 4-wide double-texture span against its one-pixel-at-a-time twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tests/raster_mapped_fixture.h"

using namespace mapped_test;

namespace {

// Span ends in drawer-neutral terms: a column, a 24.8 depth and six 24.8 values that each
// adapter hands to its drawer's coordinates (colours stay full in the Gouraud-textured span).
struct End {
    int x;
    int32_t z;
    int32_t c[6];
};

using DrawSpan = void (*)(int y, const End& a, const End& b, const Maps& m, RenderTarget t);

struct Span {
    const char* name;
    DrawSpan draw;
};
void PrintTo(const Span& s, std::ostream* os) {
    *os << s.name;
}

GouraudTexturedSpanEnd gouraudTexturedEnd(const End& e) {
    return {e.x, e.z, 255 * 256, 200 * 256, 100 * 256, e.c[0], e.c[1]};
}
MapSpanEnd mapEnd(const End& e) {
    return {e.x, e.z, e.c[0], e.c[1], e.c[2], e.c[3]};
}
BumpTextureSpanEnd bumpTextureEnd(const End& e) {
    return {e.x, e.z, e.c[0], e.c[1], e.c[2], e.c[3], e.c[4], e.c[5]};
}

const Span kSpans[] = {
    {"GouraudTextured",
     [](int y, const End& a, const End& b, const Maps& m, RenderTarget t) {
         gouraudTexturedSpan(y, gouraudTexturedEnd(a), gouraudTexturedEnd(b), m.texture.data(), t);
     }},
    {"DoubleTexture",
     [](int y, const End& a, const End& b, const Maps& m, RenderTarget t) {
         doubleTextureSpan(y, mapEnd(a), mapEnd(b), m.highlight.data(), m.texture.data(), t);
     }},
    {"DoubleTextureScalar",
     [](int y, const End& a, const End& b, const Maps& m, RenderTarget t) {
         doubleTextureSpanScalar(y, mapEnd(a), mapEnd(b), m.highlight.data(), m.texture.data(), t);
     }},
    {"Bump",
     [](int y, const End& a, const End& b, const Maps& m, RenderTarget t) {
         bumpSpan(y, mapEnd(a), mapEnd(b), m.highlight.data(), m.heights.data(), t);
     }},
    {"BumpTexture",
     [](int y, const End& a, const End& b, const Maps& m, RenderTarget t) {
         bumpTextureSpan(y, bumpTextureEnd(a), bumpTextureEnd(b), m.highlight.data(),
                         m.heights.data(), m.texture.data(), t);
     }},
};

class MappedSpanTest : public ::testing::TestWithParam<Span> {};

std::string spanName(const ::testing::TestParamInfo<Span>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(RasterMapped, MappedSpanTest, ::testing::ValuesIn(kSpans), spanName);

int countDrawn(const Frame& f) {
    return int(std::count_if(f.depth.begin(), f.depth.end(),
                             [](int32_t d) { return d != int32_t(kDepthClear16_16); }));
}

// Increments come from the unclipped ends, so a span cut by either side of the frame draws
// there exactly what the same span moved fully inside draws at the matching columns.
TEST_P(MappedSpanTest, ClippedSpanDrawsWhatItsShiftedCopyDraws) {
    Maps maps;
    maps.randomise(21);
    struct Case {
        int left, right, shift;
    };
    const Case cases[] = {{-37, 163, 37}, {-1, 5, 1}, {1050, 1390, -300}, {-200, 1300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        End l{c.left, 1000 * 256, {3 * 256, 40 * 256, 100 * 256, 7 * 256, 0, 511 * 256}};
        End r{c.right, 3000 * 256, {500 * 256, 9 * 256, 300 * 256, 400 * 256, 300 * 256, 2}};
        Frame clipped;
        GetParam().draw(7, r, l, maps, clipped.target());
        int first = std::max(c.left, 0), last = std::min(c.right, kFrameWidth);
        EXPECT_EQ(countDrawn(clipped), last - first);
        if (c.shift == 0) continue;

        End ls = l, rs = r;
        ls.x += c.shift;
        rs.x += c.shift;
        Frame moved;
        GetParam().draw(7, ls, rs, maps, moved.target());
        for (int x = first; x < last; ++x) {
            ASSERT_EQ(clipped.pixel(x, 7), moved.pixel(x + c.shift, 7)) << x;
            ASSERT_EQ(clipped.depthAt(x, 7), moved.depthAt(x + c.shift, 7)) << x;
        }
    }
}

TEST_P(MappedSpanTest, RefusesRowsOutsideAndEmptySpans) {
    Maps maps;
    maps.randomise(22);
    struct Case {
        int y, left, right;
    };
    const Case cases[] = {
        {-1, 0, 100}, {675, 0, 100}, {10, 50, 50}, {10, 1200, 1300}, {10, -100, 0}};
    Frame frame;
    for (const Case& c : cases) {
        End l{c.left, 10 * 256, {0, 0, 0, 0, 0, 0}};
        End r{c.right, 10 * 256, {0, 0, 0, 0, 0, 0}};
        GetParam().draw(c.y, l, r, maps, frame.target());
    }
    EXPECT_EQ(countDrawn(frame), 0);
}

// Coordinates step by rounded quotients in all but the Gouraud-textured span, depth only in
// the bump-and-texture span: from 0 to 400 * 256 + 399 over 400 pixels, the last pixel sits
// at 399 * 257 rounded and 399 * 256 truncated.
TEST(RasterMappedSpanSteps, RoundWhereRoundedAndTruncateWhereTruncated) {
    Maps maps;
    std::iota(maps.texture.begin(), maps.texture.end(), 0u);
    std::fill(maps.highlight.begin(), maps.highlight.end(), 0xFFFFFFFFu);
    std::fill(maps.heights.begin(), maps.heights.end(), uint8_t(1));
    const int32_t end = 400 * 256 + 399;
    const int rounded = 399 * 257 >> 8, truncated = 399 * 256 >> 8;
    const int32_t zRounded = 399 * 257, zTruncated = 399 * 256;

    Frame gt;
    gouraudTexturedSpan(0, {0, 0, 255 * 256, 255 * 256, 255 * 256, 0, 0},
                        {400, end, 255 * 256, 255 * 256, 255 * 256, end, 0}, maps.texture.data(),
                        gt.target());
    EXPECT_EQ(gt.pixel(399, 0), byteProduct(uint32_t(truncated), 0x00FFFFFF));
    EXPECT_EQ(gt.depthAt(399, 0), zTruncated);

    Frame dt;
    doubleTextureSpan(0, {0, 0, 0, 0, 0, 0}, {400, end, end, 0, 0, 0}, maps.highlight.data(),
                      maps.texture.data(), dt.target());
    EXPECT_EQ(dt.pixel(399, 0), byteProduct(uint32_t(rounded), 0xFFFFFFFF));
    EXPECT_EQ(dt.depthAt(399, 0), zTruncated);

    Frame bump;
    std::iota(maps.highlight.begin(), maps.highlight.end(), 0u);
    bumpSpan(0, {0, 0, 0, 0, 0, 0}, {400, end, 0, 0, 0, end}, maps.highlight.data(),
             maps.heights.data(), bump.target());
    EXPECT_EQ(bump.pixel(399, 0), uint32_t(rounded));  // light column from nv
    EXPECT_EQ(bump.depthAt(399, 0), zTruncated);

    Frame bt;
    std::fill(maps.highlight.begin(), maps.highlight.end(), 0xFFFFFFFFu);
    bumpTextureSpan(0, {0, 0, 0, 0, 0, 0, 0, 0}, {400, end, 0, 0, 0, 0, end, 0},
                    maps.highlight.data(), maps.heights.data(), maps.texture.data(), bt.target());
    EXPECT_EQ(bt.pixel(399, 0), byteProduct(0xFFFFFFFF, uint32_t(rounded)));
    EXPECT_EQ(bt.depthAt(399, 0), zRounded);
}

// A row long enough to go in groups, in each of whose groups lanes 1 and 3 lose the depth
// test: they keep pixel and depth, and the lanes that pass each carry their own texel.
TEST(RasterMappedDoubleTextureSpan, GroupStoresOnlyThePassingLanes) {
    Maps maps;
    maps.randomise(23);
    std::fill(maps.highlight.begin(), maps.highlight.end(), 0xFFFFFFFFu);
    constexpr int kWidth = 12;
    for (auto draw : {doubleTextureSpan, doubleTextureSpanScalar}) {
        Frame frame;
        int32_t stored[kWidth];
        for (int x = 0; x < kWidth; ++x) {
            stored[x] = x % 2 == 0 ? 9000 : 10;
            frame.depth[2 * kFrameWidth + x] = stored[x];
            frame.pixels[2 * kFrameWidth + x] = 0xABCDEF01u;
        }
        // tu advances one texel per pixel.
        draw(2, {0, 100, 0, 0, 0, 0}, {kWidth, 100, kWidth * 256, 0, 0, 0}, maps.highlight.data(),
             maps.texture.data(), frame.target());
        for (int x = 0; x < kWidth; ++x) {
            bool pass = stored[x] > 100;
            EXPECT_EQ(frame.pixel(x, 2),
                      pass ? byteProduct(maps.texture[x], 0xFFFFFFFF) : 0xABCDEF01u)
                << x;
            EXPECT_EQ(frame.depthAt(x, 2), pass ? 100 : 10) << x;
        }
    }
}

// The 4-wide span and its twin on random spans: short ones (pixel by pixel, one group and a
// tail, two groups) and long ones, clipped and not, over random depth rows so that groups
// pass partly, with coordinates far outside the maps too.
TEST(RasterMappedDoubleTextureSpan, FourWideMatchesScalarTwinOnRandomSpans) {
    Maps maps;
    maps.randomise(24);
    Frame wide, scalar;
    std::mt19937 rng(25);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto coordinate = [&]() {
        switch (uniform(0, 3)) {
            case 0:
                return int32_t(rng());
            case 1:
                return int32_t(uniform(-4096, 4096));
            default:
                return int32_t(uniform(0, 512 * 256));
        }
    };
    for (int trial = 0; trial < 6000; ++trial) {
        int y = uniform(0, 9) == 0 ? uniform(-3, 677) : uniform(0, kFrameHeight - 1);
        int width = uniform(0, 1) == 0 ? uniform(0, 17) : uniform(0, 1300);
        int left = uniform(-1400, 1300);
        MapSpanEnd a{left,         int32_t(uniform(0, 1 << 24)),
                     coordinate(), coordinate(),
                     coordinate(), coordinate()};
        MapSpanEnd b{left + width, int32_t(uniform(0, 1 << 24)),
                     coordinate(), coordinate(),
                     coordinate(), coordinate()};
        if (uniform(0, 1) != 0) std::swap(a, b);
        if (y >= 0 && y < kFrameHeight) {
            for (int x = 0; x < kFrameWidth; ++x) {
                int at = y * kFrameWidth + x;
                wide.depth[at] = scalar.depth[at] = int32_t(uniform(0, 1 << 24));
                wide.pixels[at] = scalar.pixels[at] = rng();
            }
        }
        doubleTextureSpan(y, a, b, maps.highlight.data(), maps.texture.data(), wide.target());
        doubleTextureSpanScalar(y, a, b, maps.highlight.data(), maps.texture.data(),
                                scalar.target());
        for (int row = std::max(y - 1, 0); row <= std::min(y + 1, kFrameHeight - 1); ++row) {
            for (int x = 0; x < kFrameWidth; ++x) {
                ASSERT_EQ(wide.pixel(x, row), scalar.pixel(x, row))
                    << "trial " << trial << " row " << row << " column " << x;
                ASSERT_EQ(wide.depthAt(x, row), scalar.depthAt(x, row))
                    << "trial " << trial << " row " << row << " column " << x;
            }
        }
    }
}

}  // namespace

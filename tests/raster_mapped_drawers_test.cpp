// Triangle-level behaviour of the map-combining drawers: coverage, vertex order, the depth
// test, and each drawer's pixel rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/raster_mapped_fixture.h"

using namespace mapped_test;

namespace {

class MappedDrawerTest : public ::testing::TestWithParam<Drawer> {};

std::string drawerName(const ::testing::TestParamInfo<Drawer>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(RasterMapped, MappedDrawerTest, ::testing::ValuesIn(kDrawers), drawerName);

TEST_P(MappedDrawerTest, DrawsTopRowAndLeftColumnButNotBottomRowOrRightColumn) {
    Maps maps;
    maps.randomise(1);
    Frame frame;
    Corner c[3] = {{10, 10, 100, 5, 7}, {50, 10, 100, 5, 7}, {10, 50, 100, 5, 7}};
    GetParam().draw(c, maps, frame.target());

    for (int x = 0; x < 60; ++x) {
        EXPECT_FALSE(frame.drawn(x, 9)) << x;
        EXPECT_FALSE(frame.drawn(x, 50)) << x;
        EXPECT_EQ(frame.drawn(x, 10), x >= 10 && x < 50) << x;
    }
    EXPECT_TRUE(frame.drawn(10, 49));
    EXPECT_FALSE(frame.drawn(11, 49));
    EXPECT_FALSE(frame.drawn(9, 30));
    EXPECT_EQ(frame.depthAt(10, 10), 100 * 256);
}

TEST_P(MappedDrawerTest, FlatAndOneRowFaces) {
    Maps maps;
    maps.randomise(2);
    Frame frame;
    Corner flat[3] = {{10, 20, 100, 5, 7}, {90, 20, 100, 5, 7}, {40, 20, 100, 5, 7}};
    GetParam().draw(flat, maps, frame.target());
    EXPECT_EQ(std::count(frame.depth.begin(), frame.depth.end(), int32_t(kDepthClear16_16)),
              kFramePixels);

    Corner oneRow[3] = {{10, 20, 100, 5, 7}, {90, 20, 100, 5, 7}, {40, 21, 100, 5, 7}};
    GetParam().draw(oneRow, maps, frame.target());
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(frame.drawn(x, 20), x >= 10 && x < 90) << x;
        EXPECT_FALSE(frame.drawn(x, 21)) << x;
    }

    Corner lastRow[3] = {{10, 674, 100, 5, 7}, {90, 674, 100, 5, 7}, {40, 700, 100, 5, 7}};
    GetParam().draw(lastRow, maps, frame.target());
    EXPECT_TRUE(frame.drawn(10, 674));
    EXPECT_TRUE(frame.drawn(80, 674));
}

TEST_P(MappedDrawerTest, VertexOrderDoesNotChangeTheResult) {
    Maps maps;
    maps.randomise(3);
    // A general face, and one with two corners on its top row, whose edges swap roles when
    // those two corners swap.
    const std::array<std::array<Corner, 3>, 2> faces = {{
        {{{30, 12, 900, 10, 300}, {210, 95, 1500, 400, 20}, {80, 170, 600, 250, 480}}},
        {{{40, 30, 700, 0, 0}, {200, 30, 800, 511, 100}, {120, 150, 2000, 200, 510}}},
    }};
    for (const auto& face : faces) {
        Frame first;
        GetParam().draw(face.data(), maps, first.target());
        std::array<int, 3> order = {0, 1, 2};
        while (std::next_permutation(order.begin(), order.end())) {
            Corner c[3] = {face[order[0]], face[order[1]], face[order[2]]};
            Frame other;
            GetParam().draw(c, maps, other.target());
            EXPECT_EQ(other.pixels, first.pixels) << order[0] << order[1] << order[2];
            EXPECT_EQ(other.depth, first.depth) << order[0] << order[1] << order[2];
        }
    }
}

TEST_P(MappedDrawerTest, EqualDepthKeepsTheFirstFace) {
    Maps first, second;
    first.randomise(4);
    second.randomise(5);
    Corner c[3] = {{20, 20, 400, 30, 60}, {300, 80, 400, 200, 90}, {100, 200, 400, 120, 400}};
    Frame frame;
    GetParam().draw(c, first, frame.target());
    Frame once = frame;

    GetParam().draw(c, second, frame.target());
    EXPECT_EQ(frame.pixels, once.pixels);
    EXPECT_EQ(frame.depth, once.depth);

    // One unit nearer, the second face takes every pixel.
    for (Corner& corner : c) corner.z -= 1;
    GetParam().draw(c, second, frame.target());
    for (int i = 0; i < kFramePixels; ++i) {
        if (once.depth[i] != int32_t(kDepthClear16_16)) {
            ASSERT_EQ(frame.depth[i], 399 * 256) << i;
        }
    }
}

// Edges and spans depend only on differences, so a face moved by whole pixels draws the same
// values moved; the part of a face above or left of the frame is clipped without changing
// what lands inside.
TEST_P(MappedDrawerTest, FaceCrossingTheTopLeftCornerDrawsWhatItsShiftedCopyDraws) {
    Maps maps;
    maps.randomise(6);
    // The second face has its middle corner above the frame too, so that its whole upper part
    // lies above row 0; the third has it on row 0 itself, left of the long edge, so that the
    // walk starts on the lower edge with the long edge on the right.
    const std::array<std::array<Corner, 3>, 3> faces = {{
        {{{-40, -25, 500, 0, 100}, {150, 60, 900, 300, 0}, {30, 140, 700, 100, 400}}},
        {{{-40, -60, 500, 0, 100}, {150, -10, 900, 300, 0}, {30, 140, 700, 100, 400}}},
        {{{150, -25, 500, 0, 100}, {-40, 0, 900, 300, 0}, {100, 140, 700, 100, 400}}},
    }};
    for (const auto& face : faces) {
        Corner shifted[3];
        for (int k = 0; k < 3; ++k) {
            shifted[k] = face[k];
            shifted[k].x = int16_t(face[k].x + 50);
            shifted[k].y = int16_t(face[k].y + 70);
        }
        Frame a, b;
        GetParam().draw(face.data(), maps, a.target());
        GetParam().draw(shifted, maps, b.target());
        int drawn = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 250; ++x) {
                ASSERT_EQ(a.pixel(x, y), b.pixel(x + 50, y + 70)) << x << "," << y;
                ASSERT_EQ(a.depthAt(x, y), b.depthAt(x + 50, y + 70)) << x << "," << y;
                drawn += a.drawn(x, y);
            }
        }
        EXPECT_GT(drawn, 5000);
        EXPECT_TRUE(a.drawn(0, 0));
    }
}

// A face of one uniform colour and one texture coordinate.
void drawUniformGouraudTextured(Frame& frame, const std::vector<uint32_t>& texture, uint16_t r,
                                uint16_t g, uint16_t b, uint16_t u, uint16_t v) {
    GouraudTexturedVertex vs[3] = {{packScreenPoint(10, 10), 50, r, g, b, u, v},
                                   {packScreenPoint(40, 10), 50, r, g, b, u, v},
                                   {packScreenPoint(10, 40), 50, r, g, b, u, v}};
    drawGouraudTexturedTriangle(vs, texture.data(), frame.target());
}

TEST(RasterMappedGouraudTextured, ChannelIsTexelTimesColourShiftedBy8) {
    struct Case {
        uint32_t texel;
        uint16_t r, g, b;
        uint32_t expected;  // top byte 0
    };
    const Case cases[] = {
        {0xFFFFFFFF, 255, 255, 255, 0x00FEFEFE},  // shifted by 8, not divided by 255
        {0xFFFFFFFF, 0, 0, 0, 0x00000000},
        {0x00FFFFFF, 128, 128, 128, 0x007F7F7F},  // a white stripe
        {0x00FF0000, 200, 200, 200, 0x00C70000},  // a red stripe
        {0x00804020, 255, 128, 2, 0x007F2000},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> texture(kMapTexels, c.texel);
        Frame frame;
        drawUniformGouraudTextured(frame, texture, c.r, c.g, c.b, 0, 0);
        EXPECT_EQ(frame.pixel(15, 15), c.expected) << std::hex << c.texel;
        EXPECT_EQ(frame.depthAt(15, 15), 50 * 256);
    }
}

// Blue rises one unit per column across each row and green one unit per row down the left
// edge: the colour steps along edges and spans by truncated 24.8 divisions.
TEST(RasterMappedGouraudTextured, ColourStepsAlongEdgesAndSpans) {
    std::vector<uint32_t> texture(kMapTexels, 0x00FFFFFF);
    GouraudTexturedVertex v[3] = {{packScreenPoint(0, 0), 50, 0, 0, 0, 0, 0},
                                  {packScreenPoint(255, 0), 50, 0, 0, 255, 0, 0},
                                  {packScreenPoint(0, 255), 50, 0, 255, 0, 0, 0}};
    Frame frame;
    drawGouraudTexturedTriangle(v, texture.data(), frame.target());
    for (int y = 0; y < 255; ++y) {
        for (int x = 0; x < 255 - y; ++x) {
            uint32_t expected = uint32_t(255 * y >> 8) << 8 | uint32_t(255 * x >> 8);
            ASSERT_EQ(frame.pixel(x, y), expected) << x << "," << y;
        }
    }
}

// The texture wraps as one linear array of 512 x 512 texels.
TEST(RasterMappedTextureWrap, CoordinateOf512ReadsOnIntoTheNextRow) {
    struct Case {
        uint16_t u, v;
        int index;
    };
    const Case cases[] = {
        {512, 3, texel(0, 4)},
        {512, 511, 0},
        {0, 512, 0},
        {511, 511, texel(511, 511)},
    };
    Maps maps;
    maps.randomise(7);
    std::fill(maps.highlight.begin(), maps.highlight.end(), 0xFFFFFFFFu);
    std::fill(maps.heights.begin(), maps.heights.end(), uint8_t(9));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "," << c.v);
        uint32_t t = maps.texture[c.index];

        Frame gt;
        drawUniformGouraudTextured(gt, maps.texture, 255, 255, 255, c.u, c.v);
        EXPECT_EQ(gt.pixel(15, 15), byteProduct(t, 0x00FFFFFF));

        Frame dt;
        BumpVertex bv[3] = {{packScreenPoint(10, 10), 50, c.u, c.v, 0, 0},
                            {packScreenPoint(40, 10), 50, c.u, c.v, 0, 0},
                            {packScreenPoint(10, 40), 50, c.u, c.v, 0, 0}};
        drawDoubleTextureTriangle(bv, maps.highlight.data(), maps.texture.data(), dt.target());
        EXPECT_EQ(dt.pixel(15, 15), byteProduct(t, 0xFFFFFFFF));

        Frame bt;
        BumpTextureVertex tv[3] = {{packScreenPoint(10, 10), 50, 0, 0, 100, 100, c.u, c.v},
                                   {packScreenPoint(40, 10), 50, 0, 0, 100, 100, c.u, c.v},
                                   {packScreenPoint(10, 40), 50, 0, 0, 100, 100, c.u, c.v}};
        drawBumpTextureTriangle(tv, maps.highlight.data(), maps.heights.data(), maps.texture.data(),
                                bt.target());
        EXPECT_EQ(bt.pixel(15, 15), byteProduct(0xFFFFFFFF, t));
    }
}

BumpVertex bumpCorner(int16_t x, int16_t y, uint16_t tu, uint16_t tv, uint16_t nu, uint16_t nv) {
    return {packScreenPoint(x, y), 50, tu, tv, nu, nv};
}

void drawUniformDoubleTexture(Frame& frame, const Maps& maps, uint16_t tu, uint16_t tv, uint16_t nu,
                              uint16_t nv) {
    BumpVertex v[3] = {bumpCorner(10, 10, tu, tv, nu, nv), bumpCorner(40, 10, tu, tv, nu, nv),
                       bumpCorner(10, 40, tu, tv, nu, nv)};
    drawDoubleTextureTriangle(v, maps.highlight.data(), maps.texture.data(), frame.target());
}

TEST(RasterMappedDoubleTexture, AllOnesGiveFEInEveryByte) {
    Maps maps;
    std::fill(maps.texture.begin(), maps.texture.end(), 0xFFFFFFFFu);
    std::fill(maps.highlight.begin(), maps.highlight.end(), 0xFFFFFFFFu);
    Frame frame;
    Corner c[3] = {{5, 5, 10, 0, 0}, {200, 40, 10, 511, 300}, {60, 150, 10, 200, 510}};
    drawDoubleTexture(c, maps, frame.target());
    int drawn = 0;
    for (int i = 0; i < kFramePixels; ++i) {
        if (frame.depth[i] == int32_t(kDepthClear16_16)) continue;
        ++drawn;
        ASSERT_EQ(frame.pixels[i], 0xFEFEFEFEu) << i;
    }
    EXPECT_GT(drawn, 10000);
}

// The highlight map is read the conventional way here: column from nu, row from nv.
TEST(RasterMappedDoubleTexture, MultipliesTextureAtTuTvByHighlightAtNuNv) {
    Maps maps;
    maps.randomise(8);
    Frame frame;
    drawUniformDoubleTexture(frame, maps, 17, 33, 300, 200);
    EXPECT_EQ(frame.pixel(15, 15),
              byteProduct(maps.texture[texel(17, 33)], maps.highlight[texel(300, 200)]));
}

// Along an edge the map coordinates of the bump, double-texture and bump-and-texture drawers
// advance 255/256 of their slope: 256 texels over 256 rows reach only 254 by the last row.
// The Gouraud-textured drawer's advance by the full slope. The reciprocal estimate's error (at
// most 1.5 * 2^-12) cannot move round(256 * 255 * r) off 255, so the rows are exact on every
// processor.
TEST(RasterMappedEdges, CoordinatesAdvance255Over256OfTheirSlopeButGouraudTexturedFully) {
    Maps maps;
    maps.randomise(9);
    std::fill(maps.heights.begin(), maps.heights.end(), uint8_t(3));
    // The long edge runs down column 100 and is the left end of every row from 1 on; its
    // lower end carries a coordinate of 256.
    const int16_t xs[3] = {100, 400, 100}, ys[3] = {0, 128, 256};
    auto at = [&](int k) { return packScreenPoint(xs[k], ys[k]); };
    auto end = [](int k) { return uint16_t(k == 2 ? 256 : 0); };

    GouraudTexturedVertex gt[3];
    BumpVertex dt[3], bump[3];
    BumpTextureVertex bt[3];
    for (int k = 0; k < 3; ++k) {
        gt[k] = {at(k), 50, 255, 255, 255, end(k), 0};
        dt[k] = {at(k), 50, end(k), 0, 0, 0};
        bump[k] = {at(k), 50, 0, 0, 0, end(k)};
        bt[k] = {at(k), 50, 0, 0, 0, 0, end(k), 0};
    }
    Frame gtFrame, dtFrame, bumpFrame, btFrame;
    drawGouraudTexturedTriangle(gt, maps.texture.data(), gtFrame.target());
    drawDoubleTextureTriangle(dt, maps.highlight.data(), maps.texture.data(), dtFrame.target());
    drawBumpTriangle(bump, maps.highlight.data(), maps.heights.data(), bumpFrame.target());
    drawBumpTextureTriangle(bt, maps.highlight.data(), maps.heights.data(), maps.texture.data(),
                            btFrame.target());

    for (int y = 1; y < 256; ++y) {
        int column = y * 255 >> 8;
        ASSERT_EQ(gtFrame.pixel(100, y), byteProduct(maps.texture[y], 0x00FFFFFF)) << y;
        ASSERT_EQ(dtFrame.pixel(100, y), byteProduct(maps.texture[column], maps.highlight[0])) << y;
        ASSERT_EQ(bumpFrame.pixel(100, y), maps.highlight[column]) << y;
        ASSERT_EQ(btFrame.pixel(100, y), byteProduct(maps.highlight[0], maps.texture[column])) << y;
    }
}

// Heights zero but for the four neighbours of texel (40, 60), so that exactly those set the
// slopes of every pixel of a face whose texture coordinate is (40, 60) throughout.
void setNeighbours(Maps& maps, int at, int left, int right, int above, int below) {
    std::fill(maps.heights.begin(), maps.heights.end(), uint8_t(0));
    maps.heights[(at - 1) & kMapIndexMask] = uint8_t(left);
    maps.heights[(at + 1) & kMapIndexMask] = uint8_t(right);
    maps.heights[(at - 512) & kMapIndexMask] = uint8_t(above);
    maps.heights[(at + 512) & kMapIndexMask] = uint8_t(below);
}

void drawUniformBump(Frame& frame, const Maps& maps, uint16_t tu, uint16_t tv, uint16_t nu,
                     uint16_t nv) {
    BumpVertex v[3] = {bumpCorner(10, 10, tu, tv, nu, nv), bumpCorner(40, 10, tu, tv, nu, nv),
                       bumpCorner(10, 40, tu, tv, nu, nv)};
    drawBumpTriangle(v, maps.highlight.data(), maps.heights.data(), frame.target());
}

TEST(RasterMappedBump, FlatHeightsReadHighlightAtColumnNvRowNu) {
    Maps maps;
    maps.randomise(10);
    std::fill(maps.heights.begin(), maps.heights.end(), uint8_t(77));
    const std::array<std::array<uint16_t, 2>, 4> coords = {
        {{300, 200}, {0, 510}, {510, 0}, {255, 255}}};
    for (auto [nu, nv] : coords) {
        Frame frame;
        drawUniformBump(frame, maps, 123, 321, nu, nv);
        EXPECT_EQ(frame.pixel(15, 15), maps.highlight[texel(nv, nu)]) << nu << "," << nv;
        EXPECT_EQ(frame.depthAt(15, 15), 50 * 256);
    }
}

TEST(RasterMappedBump, SlopesShiftTheLightCrosswise) {
    Maps maps;
    maps.randomise(11);
    // Left 100, right 90, above 50, below 60: sx = 10, sy = -10.
    setNeighbours(maps, texel(40, 60), 100, 90, 50, 60);
    Frame frame;
    drawUniformBump(frame, maps, 40, 60, 300, 200);
    EXPECT_EQ(frame.pixel(15, 15), maps.highlight[texel(210, 290)]);
}

// The height map wraps as one linear array: left of column 0 is the end of the row above,
// above row 0 is row 511.
TEST(RasterMappedBump, HeightNeighboursWrapAroundTheMap) {
    struct Case {
        uint16_t tu, tv;
        int neighbour;
        int columnShift, rowShift;
    };
    const Case cases[] = {
        {0, 5, texel(511, 4), 30, 0},    // left of column 0
        {511, 5, texel(0, 6), -30, 0},   // right of column 511
        {5, 0, texel(5, 511), 0, 30},    // above row 0
        {5, 511, texel(5, 0), 0, -30},   // below row 511
        {0, 0, texel(511, 511), 30, 0},  // left of the first texel: the last one
    };
    Maps maps;
    maps.randomise(12);
    for (const Case& c : cases) {
        std::fill(maps.heights.begin(), maps.heights.end(), uint8_t(0));
        maps.heights[c.neighbour] = 30;
        Frame frame;
        drawUniformBump(frame, maps, c.tu, c.tv, 100, 100);
        EXPECT_EQ(frame.pixel(15, 15), maps.highlight[texel(100 + c.columnShift, 100 + c.rowShift)])
            << c.tu << "," << c.tv;
    }
}

// Where the shifted position leaves the map the pixel is black, and its depth still hides
// what lies behind.
TEST(RasterMappedBump, OffTheMapIsBlackAndStillStoresDepth) {
    struct Case {
        uint16_t nu, nv;
        int left, right, above, below;
    };
    const Case cases[] = {
        {300, 505, 10, 0, 0, 0},  // column 515
        {300, 5, 0, 10, 0, 0},    // column -5
        {508, 300, 0, 0, 4, 0},   // row 512
        {2, 300, 0, 0, 0, 3},     // row -1
    };
    Maps maps;
    maps.randomise(13);
    std::fill(maps.texture.begin(), maps.texture.end(), 0xFFFFFFFFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nu << "," << c.nv);
        setNeighbours(maps, texel(40, 60), c.left, c.right, c.above, c.below);
        Frame frame;
        std::fill(frame.pixels.begin(), frame.pixels.end(), 0x00123456u);
        drawUniformBump(frame, maps, 40, 60, c.nu, c.nv);
        EXPECT_EQ(frame.pixel(15, 15), 0u);
        EXPECT_EQ(frame.depthAt(15, 15), 50 * 256);

        Frame textured;
        std::fill(textured.pixels.begin(), textured.pixels.end(), 0x00123456u);
        BumpTextureVertex v[3] = {{packScreenPoint(10, 10), 50, 40, 60, c.nu, c.nv, 7, 7},
                                  {packScreenPoint(40, 10), 50, 40, 60, c.nu, c.nv, 7, 7},
                                  {packScreenPoint(10, 40), 50, 40, 60, c.nu, c.nv, 7, 7}};
        drawBumpTextureTriangle(v, maps.highlight.data(), maps.heights.data(), maps.texture.data(),
                                textured.target());
        EXPECT_EQ(textured.pixel(15, 15), 0u);
        EXPECT_EQ(textured.depthAt(15, 15), 50 * 256);
    }
}

// A normal coordinate that drifted below 0 reads as a huge unsigned one: black, whatever the
// slopes would add.
TEST(RasterMappedBump, NormalCoordinateBelowZeroIsBlack) {
    Maps maps;
    maps.randomise(14);
    setNeighbours(maps, texel(40, 60), 255, 0, 255, 0);
    const std::array<std::array<int32_t, 2>, 2> drifts = {{{-1, 100 * 256}, {100 * 256, -1}}};
    for (auto [nu, nv] : drifts) {
        Frame frame;
        std::fill(frame.pixels.begin(), frame.pixels.end(), 0x00123456u);
        MapSpanEnd l{10, 50 * 256, 40 * 256, 60 * 256, nu, nv};
        MapSpanEnd r = l;
        r.x = 20;
        bumpSpan(5, l, r, maps.highlight.data(), maps.heights.data(), frame.target());
        for (int x = 10; x < 20; ++x) EXPECT_EQ(frame.pixel(x, 5), 0u) << x;
    }
}

TEST(RasterMappedBumpTexture, FlatHeightsMultiplyHighlightByTexture) {
    Maps maps;
    maps.randomise(15);
    std::fill(maps.heights.begin(), maps.heights.end(), uint8_t(200));
    Frame frame;
    BumpTextureVertex v[3] = {{packScreenPoint(10, 10), 50, 1, 2, 300, 200, 17, 33},
                              {packScreenPoint(40, 10), 50, 1, 2, 300, 200, 17, 33},
                              {packScreenPoint(10, 40), 50, 1, 2, 300, 200, 17, 33}};
    drawBumpTextureTriangle(v, maps.highlight.data(), maps.heights.data(), maps.texture.data(),
                            frame.target());
    EXPECT_EQ(frame.pixel(15, 15),
              byteProduct(maps.highlight[texel(200, 300)], maps.texture[texel(17, 33)]));

    std::fill(maps.texture.begin(), maps.texture.end(), 0xFFFFFFFFu);
    std::fill(maps.highlight.begin(), maps.highlight.end(), 0xFFFFFFFFu);
    Frame ones;
    drawBumpTextureTriangle(v, maps.highlight.data(), maps.heights.data(), maps.texture.data(),
                            ones.target());
    EXPECT_EQ(ones.pixel(15, 15), 0xFEFEFEFEu);
}

// The column too steps by round(512 / (256 / 255)) = 510 per row, not 512: by the last row the
// long edge lags the exact one by two pixels.
TEST(RasterMappedBumpTexture, LongEdgeLagsItsExactColumn) {
    Maps maps;
    maps.randomise(16);
    float rowsPer255 = 256.0f / 255.0f;
    int32_t step = int32_t(std::nearbyint(512.0f / rowsPer255));
    ASSERT_EQ(step, 510);
    BumpTextureVertex v[3] = {{packScreenPoint(0, 0), 50, 0, 0, 0, 0, 0, 0},
                              {packScreenPoint(0, 256), 50, 0, 0, 0, 0, 0, 0},
                              {packScreenPoint(512, 256), 50, 0, 0, 0, 0, 0, 0}};
    Frame frame;
    drawBumpTextureTriangle(v, maps.highlight.data(), maps.heights.data(), maps.texture.data(),
                            frame.target());
    for (int y = 1; y < 256; ++y) {
        int right = y * step >> 8;
        ASSERT_TRUE(frame.drawn(right - 1, y)) << y;
        ASSERT_FALSE(frame.drawn(right, y)) << y;
    }
    EXPECT_TRUE(frame.drawn(507, 255));
    EXPECT_FALSE(frame.drawn(508, 255));
}

}  // namespace

/*
 * Checks the generated textures and the height maps made from them or from noise. The makers write
 * one shared 512 x 512 texture, which fillHeightMap(true) turns into brightness values; with false
 * it draws from the shared random state instead. The tests that fill the shared height map
 * therefore set the texture or the state first, while the smoothing tests work on buffers of their
 * own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/lines.h"
#include "raster/raster.h"
#include "shading/lightmaps.h"
#include "shading/random.h"
#include "shading/texture.h"

namespace {

uint32_t texel(int x, int y) {
    return texture()[y * kMapSize + x];
}

}  // namespace

TEST(StripeTexture, AlternatesWhiteAndRedEvery16Columns) {
    makeStripeTexture();
    EXPECT_EQ(texel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texel(15, 0), 0xFFFFFFFFu);
    // A column is red when x / 16 is odd: 511 / 16 = 31 is red, 480 / 16 = 30 is white.
    EXPECT_EQ(texel(16, 0), 0x00FF0000u);
    EXPECT_EQ(texel(511, 511), 0x00FF0000u);
    EXPECT_EQ(texel(480, 7), 0xFFFFFFFFu);
    for (int y = 1; y < kMapSize; ++y) {
        ASSERT_EQ(std::memcmp(texture() + y * kMapSize, texture(), kMapSize * 4), 0) << y;
    }
}

TEST(WireframeTexture, IsRepeatableAndLeavesTheFrameAlone) {
    for (int i = 0; i < kFramePixels; ++i) frameBuffer()[i] = 0x12345678u + i;

    makeWireframeTexture();
    std::vector<uint32_t> first(texture(), texture() + kMapTexels);
    makeWireframeTexture();
    EXPECT_EQ(std::memcmp(first.data(), texture(), kMapTexels * 4), 0);

    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(frameBuffer()[i], 0x12345678u + i) << i;

    EXPECT_EQ(texel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(texel(511, 0), 0x00FFFFFFu);
    EXPECT_EQ(texel(0, 511), 0x00FFFFFFu);
    EXPECT_EQ(texel(511, 511), 0x00FFFFFFu);
    // Green lines on white, only within the shape's front view around (256, 256).
    int green = 0;
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            uint32_t t = texel(x, y);
            if (t == kPlainLineColour) {
                ++green;
                EXPECT_TRUE(x >= 156 && x <= 356 && y >= 180 && y <= 332) << x << ", " << y;
            } else {
                ASSERT_EQ(t, 0x00FFFFFFu) << x << ", " << y;
            }
        }
    }
    // Without this, an entirely white texture would pass the loop.
    EXPECT_GT(green, 1000);
}

TEST(HeightMap, NoiseFillRunsFromTheGeneratorState) {
    setRandomState(0);
    fillHeightMap(false);
    const uint8_t expected[] = {18, 52, 88, 124, 129, 161, 229, 46};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(heightMap()[i], expected[i]) << i;
    // One draw per texel: the last is draw 262144, leaving the state at 24839.
    EXPECT_EQ(heightMap()[kMapTexels - 1], 96);
    EXPECT_EQ(randomState(), 24839);
}

TEST(HeightMap, StartUpNoiseMapIsFixed) {
    setRandomState(0);
    makeHeightMap(false);
    // The raw noise from this state starts 18, 52, 88, 124, so these values show that
    // makeHeightMap does more than the fill.
    EXPECT_EQ(heightMap()[0], 105);
    EXPECT_EQ(heightMap()[1], 112);
    EXPECT_EQ(heightMap()[2], 116);
    EXPECT_EQ(heightMap()[3], 111);
    EXPECT_EQ(heightMap()[256 * kMapSize + 256], 125);
    EXPECT_EQ(heightMap()[kMapTexels - 1], 108);
}

TEST(HeightMap, BrightnessOfTheTextures) {
    makeStripeTexture();
    fillHeightMap(true);
    EXPECT_EQ(heightMap()[0], 255);  // white
    EXPECT_EQ(heightMap()[16], 85);  // red: 255 / 3
    makeWireframeTexture();
    fillHeightMap(true);
    for (int i = 0; i < kMapTexels; ++i) {
        uint8_t h = heightMap()[i];
        // One full channel of three gives 85. White has a zero top byte here and 0xFF in the
        // stripes, yet both give 255, so that byte does not count.
        ASSERT_EQ(h, texture()[i] == kPlainLineColour ? 85 : 255) << i;
    }
}

TEST(HeightMap, SmoothingWrapsOnTheLinearIndexInPlace) {
    // A single 255 in the last texel: it is texel 0's left neighbour and the upper one of
    // texel 511, and the freshly smoothed first row feeds the last texels back.
    std::vector<uint8_t> h(kMapTexels, 0);
    h[kMapTexels - 1] = 255;
    smoothHeights(h.data(), 1);
    // A texel becomes the sum of its left, right, upper and lower neighbours over 4, rounded down,
    // without its own value. Texel 0 gets 255 / 4 = 63, texel 1 gets 63 / 4 = 15, and texel 512
    // gets (63 + 63) / 4 = 31 from its already smoothed left and upper neighbours.
    const struct {
        int index;
        uint8_t value;
    } expected[] = {
        {0, 63},
        {1, 15},
        {2, 3},
        {3, 0},
        {510, 0},
        {511, 63},
        {512, 31},
        {513, 11},
        {1023, 15},
        {1024, 11},
        {kMapTexels - 514, 0},
        {kMapTexels - 513, 63},
        {kMapTexels - 512, 31},
        {kMapTexels - 3, 0},
        {kMapTexels - 2, 63},
        {kMapTexels - 1, 63},
    };
    for (const auto& e : expected) EXPECT_EQ(h[e.index], e.value) << e.index;
}

TEST(HeightMap, ConstantMapStaysConstant) {
    for (uint8_t value : {uint8_t(0), uint8_t(77), uint8_t(255)}) {
        std::vector<uint8_t> h(kMapTexels, value);
        // Four neighbours of 255 add up to 1020, so the sum must not be kept in eight bits.
        smoothHeights(h.data(), 4);
        for (int i = 0; i < kMapTexels; ++i) ASSERT_EQ(h[i], value) << i;
    }
}

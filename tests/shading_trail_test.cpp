#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "raster/raster.h"
#include "shading/trail.h"

namespace {

constexpr int kRowBytes = kFrameWidth * 4;
constexpr int kGroupBytes = 16;

struct Frame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kFramePixels, 0);
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
    // The first byte of group g (0..299) of a row; every byte of a group is alike here.
    uint8_t& at(int row, int group) { return bytes()[row * kRowBytes + group * kGroupBytes]; }
};

}  // namespace

TEST(TrailPass, ZeroFrameStaysZero) {
    Frame f;
    trailPass(f.pixels.data(), 1);
    for (uint32_t p : f.pixels) ASSERT_EQ(p, 0u);
}

TEST(TrailPass, UniformFrameFadesLeaningOnTheClearedRows) {
    Frame f;
    std::memset(f.bytes(), 100, kFramePixels * 4);
    trailPass(f.pixels.data(), 1);
    EXPECT_EQ(f.at(1, 0), 49);  // row 0 above is already cleared
    EXPECT_EQ(f.at(1, 1), 62);
    EXPECT_EQ(f.at(1, 2), 65);
    EXPECT_EQ(f.at(1, 3), 66);
    for (int i = 0; i < kRowBytes; ++i) {
        ASSERT_EQ(f.bytes()[i], 0) << i;
        ASSERT_EQ(f.bytes()[672 * kRowBytes + i], 0) << i;
        ASSERT_EQ(f.bytes()[673 * kRowBytes + i], 100) << i;
        ASSERT_EQ(f.bytes()[674 * kRowBytes + i], 100) << i;
    }
    // Once the cleared row 0 has worn off (rows 1 to 4), the already faded neighbours
    // above and to the left give 98, not 99, down to row 671.
    for (int row = 5; row < 672; ++row) {
        for (int g = 0; g < 300; ++g) ASSERT_EQ(f.at(row, g), 98) << row << ", " << g;
    }
}

TEST(TrailPass, SingleBrightGroupSpreadsDownAndRight) {
    Frame f;
    const int row = 300, group = 150;
    std::memset(&f.at(row, group), 255, kGroupBytes);
    trailPass(f.pixels.data(), 1);
    // Rows row - 1 .. row + 2, groups group - 2 .. group + 3.
    const uint8_t expected[4][6] = {
        {0, 0, 63, 15, 3, 0},
        {0, 63, 31, 11, 3, 0},
        {0, 15, 11, 5, 2, 0},
        {0, 3, 3, 2, 0, 0},
    };
    for (int r = 0; r < 4; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < kGroupBytes; ++b) {
                int offset = (row - 1 + r) * kRowBytes + (group - 2 + g) * kGroupBytes + b;
                EXPECT_EQ(f.bytes()[offset], expected[r][g]) << r << ", " << g << ", " << b;
            }
        }
    }
}

TEST(TrailPass, MatchesTheByteByByteTwin) {
    std::mt19937 random(7);
    for (uint32_t passes : {1u, 2u, 5u}) {
        Frame fast, slow;
        for (uint32_t& p : fast.pixels) p = random();
        // Saturated and empty patches exercise the rounding and the floor at 0.
        std::memset(fast.bytes() + 200 * kRowBytes, 0xFF, 3 * kRowBytes);
        std::memset(fast.bytes() + 400 * kRowBytes, 0x00, 3 * kRowBytes);
        slow.pixels = fast.pixels;
        trailPass(fast.pixels.data(), passes);
        trailPassScalar(slow.pixels.data(), passes);
        ASSERT_EQ(std::memcmp(fast.bytes(), slow.bytes(), kFramePixels * 4), 0) << passes;
    }
}

TEST(TrailPass, PassCountRepeatsThePass) {
    std::mt19937 random(11);
    Frame once, twice;
    for (uint32_t& p : once.pixels) p = random();
    twice.pixels = once.pixels;
    trailPass(once.pixels.data(), 1);
    trailPass(once.pixels.data(), 1);
    trailPass(twice.pixels.data(), 2);
    EXPECT_EQ(std::memcmp(once.bytes(), twice.bytes(), kFramePixels * 4), 0);
}

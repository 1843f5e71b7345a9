#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "export/area_scale.h"
#include "export/thumbnail.h"

namespace {

constexpr uint32_t kPad = 0xDEADBEEF;  // fills what lies beyond a row's width

struct ScaleCase {
    const char* what;
    int srcWidth, srcHeight;
    std::vector<uint32_t> src;
    int dstWidth, dstHeight;
    std::vector<uint32_t> expected;
};

// Scales through pitches one wider than the images, so reading or writing past a row shows.
std::vector<uint32_t> scaleWithPadding(const ScaleCase& c) {
    std::vector<uint32_t> src(std::size_t(c.srcWidth + 1) * c.srcHeight, kPad);
    for (int y = 0; y < c.srcHeight; ++y)
        for (int x = 0; x < c.srcWidth; ++x)
            src[std::size_t(y) * (c.srcWidth + 1) + x] = c.src[std::size_t(y) * c.srcWidth + x];
    std::vector<uint32_t> dst(std::size_t(c.dstWidth + 1) * c.dstHeight, kPad);
    areaScale(src.data(), c.srcWidth, c.srcHeight, c.srcWidth + 1, dst.data(), c.dstWidth,
              c.dstHeight, c.dstWidth + 1);
    std::vector<uint32_t> out;
    for (int y = 0; y < c.dstHeight; ++y) {
        for (int x = 0; x < c.dstWidth; ++x)
            out.push_back(dst[std::size_t(y) * (c.dstWidth + 1) + x]);
        EXPECT_EQ(dst[std::size_t(y) * (c.dstWidth + 1) + c.dstWidth], kPad) << c.what;
    }
    return out;
}

}  // namespace

TEST(AreaScale, MeansOfTheCoveredAreaRoundedPerChannel) {
    const ScaleCase cases[] = {
        {"same size copies", 2, 1, {0x123456, 0xABCDEF}, 2, 1, {0x123456, 0xABCDEF}},
        {"halving averages 2 x 2 blocks",
         4,
         2,
         {0x000000, 0x040404, 0xFF0000, 0xFF0000,  //
          0x080808, 0x0C0C0C, 0x0000FF, 0x0000FF},
         2,
         1,
         {0x060606, 0x800080}},
        // 3 -> 2: the middle pixel gives half of itself to each side.
        {"fractional coverage", 3, 1, {0x000000, 0x0000FF, 0xFF0000}, 2, 1, {0x000055, 0xAA0055}},
        {"half rounds up", 2, 1, {0x000000, 0x010101}, 1, 1, {0x010101}},
        {"a third rounds down", 3, 1, {0x000000, 0x000000, 0x010101}, 1, 1, {0x000000}},
        {"columns and rows alike",
         1,
         3,
         {0x000000, 0x0000FF, 0xFF0000},
         1,
         2,
         {0x000055, 0xAA0055}},
        {"alpha byte dropped", 1, 1, {0xFF102030}, 1, 1, {0x102030}},
        {"enlarging repeats",
         2,
         1,
         {0x000000, 0x0000FF},
         4,
         1,
         {0x000000, 0x000000, 0x0000FF, 0x0000FF}},
        {"enlarging by 3/2 blends the middle",
         2,
         1,
         {0x000000, 0x0000FC},
         3,
         1,
         {0x000000, 0x00007E, 0x0000FC}},
    };
    for (const ScaleCase& c : cases) EXPECT_EQ(scaleWithPadding(c), c.expected) << c.what;
}

TEST(AreaScale, LargeReductionKeepsTheMeanOfAWholeFrame) {
    // 1200 x 675 to 7 x 7: every destination pixel covers a non-whole source area.
    std::vector<uint32_t> src(1200 * 675);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = (i % 2) ? 0xFFFFFF : 0x000000;
    std::vector<uint32_t> dst(49);
    areaScale(src.data(), 1200, 675, 1200, dst.data(), 7, 7, 7);
    // Columns alternate and 1200 is even, so every area holds as much white as black
    // within one column's share of a pixel.
    for (uint32_t p : dst) {
        EXPECT_NEAR(int(p & 0xFF), 128, 1);
        EXPECT_EQ(p >> 16, p & 0xFF);
    }
}

TEST(Thumbnail, DrawnBoxHoldsEveryWrittenDepth) {
    constexpr int32_t kClear = 77;
    std::vector<int32_t> depth(6 * 4, kClear);
    std::vector<uint32_t> pixels(6 * 4, 0);
    const DrawnFrame frame{pixels.data(), depth.data(), kClear, 5, 4, 6};
    EXPECT_EQ(drawnBox(frame).width, 0);
    depth[1 * 6 + 3] = 5;
    depth[3 * 6 + 1] = -9;
    depth[0 * 6 + 5] = 5;  // beyond the width, in the pitch's padding
    const PixelBox box = drawnBox(frame);
    EXPECT_EQ(box.x, 1);
    EXPECT_EQ(box.y, 1);
    EXPECT_EQ(box.width, 3);
    EXPECT_EQ(box.height, 3);
}

namespace {

// The box of the words that are not `clear`, found by looking at every one.
PixelBox boxOfEveryWord(const std::vector<uint32_t>& words, int width, int height, int pitch,
                        uint32_t clear) {
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (words[std::size_t(y) * pitch + x] == clear) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

TEST(Thumbnail, DrawnBoxIsTheBoxOfEveryWordThatIsNotClear) {
    // Widths short of, at and between whole groups of 16 words, and the frame's, with a few
    // drawn words anywhere, also on group edges and in the pitch's padding.
    std::mt19937 random(23);
    for (int width : {1, 5, 15, 16, 17, 31, 32, 33, 47, 1200}) {
        for (uint32_t clear : {0u, 0x13880000u}) {
            const int pitch = width + 3, height = 5;
            for (int trial = 0; trial < 300; ++trial) {
                std::vector<uint32_t> words(std::size_t(pitch) * height, clear);
                for (int k = int(random() % 4); k > 0; --k) {
                    const int x = int(random() % pitch), y = int(random() % height);
                    words[std::size_t(y) * pitch + x] = clear ^ (1u << (random() % 32));
                }
                const PixelBox want = boxOfEveryWord(words, width, height, pitch, clear);
                const PixelBox got = drawnBox(words.data(), width, height, pitch, clear);
                ASSERT_EQ(got.x, want.x) << "width " << width << " trial " << trial;
                ASSERT_EQ(got.y, want.y) << "width " << width << " trial " << trial;
                ASSERT_EQ(got.width, want.width) << "width " << width << " trial " << trial;
                ASSERT_EQ(got.height, want.height) << "width " << width << " trial " << trial;
            }
        }
    }
}

namespace {

// A 10 x 6 frame whose pixels are all blue, though only rows 2..3, columns 0..5 were drawn:
// white, but for a dark red one at (0, 2).
struct SmallFrame {
    static constexpr int kWidth = 10, kHeight = 6;
    static constexpr int32_t kClear = 77;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, 0x0000FF);
    std::vector<int32_t> depth = std::vector<int32_t>(kWidth * kHeight, kClear);
    SmallFrame() {
        for (int y = 2; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                pixels[y * kWidth + x] = 0xFFFFFF;
                depth[y * kWidth + x] = 1;
            }
        }
        pixels[2 * kWidth] = 0x800000;
    }
    DrawnFrame frame() const {
        return {pixels.data(), depth.data(), kClear, kWidth, kHeight, kWidth};
    }
};

}  // namespace

TEST(Thumbnail, BoxCentredInATransparentSquareWithAMargin) {
    // The 6 x 2 box at the frame's left edge gets a square of 6 + 2 x 1, reaching one column
    // left of the frame. Undrawn pixels are transparent whatever colour they hold.
    const SmallFrame f;
    const PixelBox box = drawnBox(f.frame());
    ASSERT_EQ(thumbnailSquareSide(box), 8);
    std::vector<uint32_t> out(8 * 8);
    makeThumbnail(f.frame(), box, out.data(), 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int fx = x - 1, fy = y - 1;  // rows -1 .. 6, columns -1 .. 6
            uint32_t want = 0;
            if (fx >= 0 && fy >= 0 && fy < SmallFrame::kHeight &&
                f.depth[fy * SmallFrame::kWidth + fx] != SmallFrame::kClear) {
                want = 0xFF000000 | f.pixels[fy * SmallFrame::kWidth + fx];
            }
            EXPECT_EQ(out[y * 8 + x], want) << x << "," << y;
        }
    }
}

TEST(Thumbnail, CoverageBecomesAlphaAndColourTheMeanOfWhatWasDrawn) {
    // At 2 x 2 each quarter is 4 x 4 of the square. The top-left one holds 3 drawn pixels,
    // dark red and two white: alpha 3/16 of 255, colour their own mean, not darkened by the
    // undrawn 13.
    const SmallFrame f;
    std::vector<uint32_t> out(2 * 2);
    makeThumbnail(f.frame(), drawnBox(f.frame()), out.data(), 2);
    EXPECT_EQ(out[0], 0x30D5AAAAu);  // 48 alpha; (128 + 2 x 255) / 3 red, 170 green and blue
    EXPECT_EQ(out[2], 0x30FFFFFFu);  // three white of row 3
    EXPECT_EQ(out[1], 0x30FFFFFFu);  // columns 3..6 of row 2, of which 3..5 were drawn
}

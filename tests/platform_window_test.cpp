// The window image of a headless window: background, scaled copies and text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "tests/window_image_fixture.h"

namespace {

using platform::kWindowHeight;
using platform::kWindowWidth;
using platform::Rect;

// Every pixel different from the background, as a bounding box.
struct Box {
    // The ends are inclusive and start inside out, so the first changed pixel sets all four
    // through min and max. With no changed pixel x1 stays -1, below x0, and a width taken as x1 -
    // x0 + 1 comes out negative.
    int32_t x0 = kWindowWidth, y0 = kWindowHeight, x1 = -1, y1 = -1;
};

// A pixel that was drawn in exactly kGrey counts as unchanged, so the box can be smaller than the
// area drawn.
Box changedBox(const uint32_t* image) {
    Box box;
    for (int32_t y = 0; y < kWindowHeight; ++y) {
        for (int32_t x = 0; x < kWindowWidth; ++x) {
            if (image[y * kWindowWidth + x] == kGrey) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

// A source image whose every pixel names its own position, with a top byte that must
// not reach the window; rows are padded so the pitch differs from the width.
struct Pattern {
    // pixels is sized from pitch, which works because pitch is declared, and so initialised,
    // first. The 7 pixels of padding at the end of each row stay 0.
    Pattern(int32_t width, int32_t height) : pitch(width + 7), pixels(pitch * height) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // The column takes bits 0 to 10 and the row starts at bit 11, so widths up to 2048
                // keep the two apart: column 5 of row 2 is 0xFE001005. Row 674, the last of the
                // tallest source here, still ends below the top byte.
                pixels[y * pitch + x] = 0xFE000000u | uint32_t(y) << 11 | uint32_t(x);
            }
        }
    }
    // Counted in pixels, not bytes.
    int32_t pitch;
    std::vector<uint32_t> pixels;
};

TEST_F(WindowImageTest, StartsLightGreyEverywhere) {
    for (int32_t i = 0; i < kWindowWidth * kWindowHeight; ++i) {
        ASSERT_EQ(image[i], kGrey) << "pixel " << i;
    }
}

// src must lie within width by height, since the test reads the pattern at the computed position
// without a bounds check.
struct BlitCase {
    const char* name;
    int32_t width, height;  // of the source image
    Rect src, dst;
};

const BlitCase kBlitCases[] = {
    {"frame stretched below the strip", 1200, 675, {0, 0, 1200, 675}, {0, 30, 1200, 705}},
    {"one pixel over the strip", 1, 1, {0, 0, 1, 1}, {0, 0, 1200, 30}},
    {"panel unscaled", 400, 400, {0, 0, 400, 400}, {800, 305, 400, 400}},
    {"frame squeezed for the lathe", 1200, 675, {0, 0, 1200, 675}, {0, 30, 800, 705}},
    {"part of the source, shrunk across and stretched down",
     400,
     400,
     {100, 50, 300, 200},
     {10, 40, 150, 500}},
    {"hanging off the top left", 400, 400, {0, 0, 400, 400}, {-50, -20, 600, 900}},
    {"hanging off the bottom right", 400, 400, {0, 0, 400, 400}, {1000, 600, 400, 300}},
    {"wholly outside", 400, 400, {0, 0, 400, 400}, {1200, 0, 400, 400}},
};

TEST_F(WindowImageTest, ScaledCopyShowsTheNearestSourcePixelInsideTheWindowOnly) {
    for (const BlitCase& c : kBlitCases) {
        SCOPED_TRACE(c.name);
        // Each case needs an untouched grey image, because the check expects kGrey everywhere
        // outside dst and pixels of the case before would fail it.
        TearDown();
        SetUp();
        const Pattern pattern(c.width, c.height);
        platform::blitScaled(pattern.pixels.data(), pattern.pitch, c.src, c.dst);
        int64_t mismatches = 0;
        for (int32_t y = 0; y < kWindowHeight; ++y) {
            for (int32_t x = 0; x < kWindowWidth; ++x) {
                uint32_t expected = kGrey;
                if (x >= c.dst.x && x < c.dst.x + c.dst.w && y >= c.dst.y &&
                    y < c.dst.y + c.dst.h) {
                    // Multiplying before dividing keeps the fraction until the end, and x -
                    // c.dst.x is never negative here, so the division rounds down. For the copy at
                    // -50 that stretches 400 columns to 600, window column 0 shows source column
                    // 50 * 400 / 600 = 33: cutting at the edge must not shift the picture.
                    const int32_t sx = c.src.x + (x - c.dst.x) * c.src.w / c.dst.w;
                    const int32_t sy = c.src.y + (y - c.dst.y) * c.src.h / c.dst.h;
                    expected = pattern.pixels[sy * pattern.pitch + sx] & 0x00FFFFFF;
                }
                // The increment runs only on a mismatch, so all of them are counted while just the
                // first five are printed.
                if (at(x, y) != expected && mismatches++ < 5) {
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << at(x, y)
                                  << " instead of " << expected;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(WindowImageTest, FrameRowsStretchTo705RowsAndTheLowestFallOutside) {
    const Pattern frame(1200, 675);
    platform::blitScaled(frame.pixels.data(), frame.pitch, {0, 0, 1200, 675}, {0, 30, 1200, 705});
    // Undoes the packing of Pattern: ten bits from bit 11 hold rows up to 1023, enough for 675.
    const auto sourceRow = [&](int32_t windowRow) { return (at(600, windowRow) >> 11) & 0x3FF; };
    // Row 30 + r shows source row floor(r * 675 / 705).
    EXPECT_EQ(sourceRow(30), 0u);
    // 22 * 675 / 705 is 21.06 and 23 * 675 / 705 is 22.02, so both round down to one row less than
    // the offset.
    EXPECT_EQ(sourceRow(30 + 22), 21u);
    EXPECT_EQ(sourceRow(30 + 23), 22u);
    // 674 * 675 / 705 is 645.3. This is the last row in the window, so source rows 646 to 674 are
    // not seen.
    EXPECT_EQ(sourceRow(30 + 674), 645u);
    for (int32_t y = 0; y < 30; ++y) EXPECT_EQ(at(600, y), kGrey) << "row " << y;
}

TEST_F(WindowImageTest, SpacesAreWhiteCellsOfAboutEightBySixteen) {
    platform::drawText(10, 10, "    ", 4);
    const Box box = changedBox(image);
    EXPECT_EQ(box.x0, 10);
    EXPECT_EQ(box.y0, 10);
    const int32_t width = box.x1 - box.x0 + 1;
    const int32_t height = box.y1 - box.y0 + 1;
    // Four equal cells must give a width divisible by 4. Spaces are used because they fill their
    // cells with white, so the box is the cells themselves.
    EXPECT_EQ(width % 4, 0);
    EXPECT_GE(width / 4, 6);
    EXPECT_LE(width / 4, 10);
    EXPECT_GE(height, 12);
    EXPECT_LE(height, 20);
    for (int32_t y = box.y0; y <= box.y1; ++y) {
        for (int32_t x = box.x0; x <= box.x1; ++x) ASSERT_EQ(at(x, y), kWhite);
    }
}

TEST_F(WindowImageTest, TextIsBlackOnWhiteCellsAndTouchesNothingElse) {
    const char* name = "Simple line without z coord. interp.";
    platform::drawText(10, 10, name, 36);
    const Box box = changedBox(image);
    ASSERT_EQ(box.x0, 10);
    ASSERT_EQ(box.y0, 10);
    // The division drops a remainder, so the next line multiplies back to prove that the 36
    // characters share the width evenly.
    const int32_t cellWidth = (box.x1 - box.x0 + 1) / 36;
    ASSERT_EQ(cellWidth * 36, box.x1 - box.x0 + 1);
    bool anyBlack = false;
    for (int32_t i = 0; i < 36; ++i) {
        SCOPED_TRACE(testing::Message() << "character " << i << " '" << name[i] << "'");
        bool dark = false;
        bool allWhite = true;
        for (int32_t y = box.y0; y <= box.y1; ++y) {
            for (int32_t x = 10 + i * cellWidth; x < 10 + (i + 1) * cellWidth; ++x) {
                const uint32_t pixel = at(x, y);
                // Equality with blue * 0x010101 means that red, green and blue agree and the top
                // byte is 0, as in 0x00404040.
                const uint32_t blue = pixel & 0xFF;
                // Grey levels only: the edges of glyphs blend black into white.
                ASSERT_EQ(pixel, blue * 0x010101u);
                // A thin glyph may be blended throughout, so each one needs only a pixel darker
                // than 0x40, while full black is asked of the text as a whole.
                dark = dark || blue < 0x40;
                anyBlack = anyBlack || pixel == 0;
                allWhite = allWhite && pixel == kWhite;
            }
        }
        // Each cell holds exactly its own glyph, so the cells line up with the text.
        if (name[i] == ' ') {
            EXPECT_TRUE(allWhite);
        } else {
            EXPECT_TRUE(dark);
        }
    }
    EXPECT_TRUE(anyBlack);
}

TEST_F(WindowImageTest, OpaqueCellsHideTheTextPrintedBefore) {
    platform::drawText(10, 10, "Flat Shading    ", 16);
    // Copied out, as the comparison comes after the window image has been started afresh.
    std::vector<uint32_t> alone(image, image + kWindowWidth * kWindowHeight);
    TearDown();
    SetUp();
    // Both strings are padded to 16 characters. The later one has spaces in cells 12 to 14, where
    // this one prints "ing", so the spaces have to erase as well.
    platform::drawText(10, 10, "Gouraud Shading ", 16);
    platform::drawText(10, 10, "Flat Shading    ", 16);
    EXPECT_EQ(std::memcmp(alone.data(), image, alone.size() * 4), 0);
}

TEST_F(WindowImageTest, TextIsClippedToTheWindow) {
    platform::drawText(1195, 700, "MMM", 3);
    platform::drawText(-4, -6, "MMM", 3);
    const Box box = changedBox(image);
    // Only the two visible corners changed.
    for (int32_t y = 0; y < kWindowHeight; ++y) {
        for (int32_t x = 0; x < kWindowWidth; ++x) {
            // The corner areas leave room for cells up to 10 by 20, the largest the test of spaces
            // accepts: three of them from (-4, -6) end before column 26 and row 14.
            const bool nearCorner = (x < 40 && y < 20) || (x >= 1195 && y >= 700);
            if (!nearCorner) {
                ASSERT_EQ(at(x, y), kGrey) << x << ", " << y;
            }
        }
    }
    // Text must reach the very last column and row, so a cut one pixel too early fails too.
    EXPECT_EQ(box.x1, kWindowWidth - 1);
    EXPECT_EQ(box.y1, kWindowHeight - 1);
    EXPECT_NE(at(1199, 700), kGrey);
    EXPECT_NE(at(0, 0), kGrey);
}

// A plain TEST, because it has to make the first openWindow call itself; with a window already
// open that call would fail.
TEST(WindowLifecycle, OpensOnceAndReleasesOnClose) {
    char error[256] = "";
    ASSERT_TRUE(platform::openWindow("Quintarra test", true, error, sizeof error)) << error;
    EXPECT_FALSE(platform::openWindow("Quintarra test", true, error, sizeof error));
    EXPECT_NE(std::strstr(error, "already open"), nullptr) << error;
    platform::closeWindow();
    EXPECT_EQ(platform::windowImage(), nullptr);
    // Drawing without a window does nothing.
    const uint32_t black = 0;
    platform::blitScaled(&black, 1, {0, 0, 1, 1}, {0, 0, 1200, 30});
    platform::drawText(10, 10, "x", 1);
    // Opening again after a close must work and start from grey, with nothing left of the earlier
    // window.
    ASSERT_TRUE(platform::openWindow("Quintarra test", true, error, sizeof error)) << error;
    EXPECT_EQ(platform::windowImage()[0], kGrey);
    // Closed by hand, as no fixture does it here and a window left open would make the next
    // openWindow fail.
    platform::closeWindow();
}

}  // namespace

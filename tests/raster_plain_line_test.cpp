/*
 * Draws single lines with drawPlainLine and compares the pixels that changed with sets of (column,
 * row) pairs. Most checks go through drawnPixels, which gives each line a freshly filled small
 * buffer, so no result depends on an earlier line. The last test instead draws into the buffer
 * returned by frameBuffer(), to reach the bottom of a full-sized frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "raster/lines.h"
#include "raster/raster.h"

namespace {

// A small target with an odd pitch, one column wider than the drawing area, so that a
// wrong pitch or a stray write shows.
constexpr int kPitch = 23;
constexpr int kRows = 14;
constexpr uint32_t kBackground = 0xDEADBEEFu;

using Pixels = std::set<std::pair<int, int>>;

Pixels drawnPixels(int x1, int y1, int x2, int y2) {
    std::vector<uint32_t> target(kPitch * kRows, kBackground);
    drawPlainLine(x1, y1, x2, y2, {target.data(), kPitch});
    Pixels drawn;
    for (int i = 0; i < kPitch * kRows; ++i) {
        if (target[i] == kPlainLineColour) {
            // Undoes the row * pitch + column layout: index 25 is column 2 of row 1.
            drawn.insert({i % kPitch, i / kPitch});
        } else {
            // Pixels of a third value fail here without ending the scan, so the caller still gets
            // the full set to compare.
            EXPECT_EQ(target[i], kBackground);
        }
    }
    return drawn;
}

// Columns lo..hi of row y.
void addRun(Pixels& p, int lo, int hi, int y) {
    for (int x = lo; x <= hi; ++x) p.insert({x, y});
}

}  // namespace

TEST(PlainLine, DrawsTheExpectedPixels) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    Pixels shallow, shallowBack, steep, diagonal;
    addRun(shallow, 0, 2, 0), addRun(shallow, 3, 6, 1), addRun(shallow, 7, 9, 2);
    // Not a mirror image of shallow: column 10 is left out although this line starts there, so
    // both cover columns 0..9, split 3, 4, 3 over the three rows.
    addRun(shallowBack, 7, 9, 0), addRun(shallowBack, 3, 6, 1), addRun(shallowBack, 0, 2, 2);
    addRun(steep, 0, 0, 0), addRun(steep, 0, 0, 5);
    for (int y = 0; y <= 5; ++y) steep.insert({0, y});
    // Eleven rows for ten columns: row 6 repeats column 5, column 10 is never reached.
    diagonal = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}};
    Pixels horizontal;
    addRun(horizontal, 0, 9, 0);
    const Case cases[] = {
        {0, 0, 10, 0, horizontal},  // the larger end of a run is left out
        {0, 0, 1, 0, {{0, 0}}},    {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 0, 5, steep},  // both end rows
        {0, 0, 10, 2, shallow},    {10, 0, 0, 2, shallowBack},
        {0, 0, 10, 10, diagonal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(drawnPixels(c.x1, c.y1, c.x2, c.y2), c.expected);
        EXPECT_EQ(drawnPixels(c.x2, c.y2, c.x1, c.y1), c.expected);  // either order
    }
}

// Bounds are inclusive, and equal ends shrink the rectangle to one column, row or pixel. No end
// lies in column 22, so a pixel drawn there fails.
TEST(PlainLine, StaysInsideTheEndpointRectangle) {
    for (int x1 = 0; x1 < 22; x1 += 3) {
        for (int y1 = 0; y1 < kRows; y1 += 2) {
            for (int x2 = 0; x2 < 22; x2 += 5) {
                for (int y2 = 0; y2 < kRows; y2 += 3) {
                    for (auto [x, y] : drawnPixels(x1, y1, x2, y2)) {
                        ASSERT_TRUE(x >= std::min(x1, x2) && x <= std::max(x1, x2) &&
                                    y >= std::min(y1, y2) && y <= std::max(y1, y2))
                            << x1 << "," << y1 << " -> " << x2 << "," << y2 << ": " << x << ","
                            << y;
                    }
                }
            }
        }
    }
}

TEST(PlainLine, ReachesTheFramesLastRow) {
    // Both pixels are reset first because the frame buffer keeps its contents between calls.
    frameBuffer()[674 * kFrameWidth + 1199] = 0;
    frameBuffer()[674 * kFrameWidth + 1198] = 0;
    drawPlainLine(1199, 673, 1198, 674, {frameBuffer(), kFrameWidth});
    EXPECT_EQ(frameBuffer()[674 * kFrameWidth + 1198], kPlainLineColour);
}

// Faces the face loops pass by as covering no pixel: every triangle drawer, given them,
// must leave both buffers exactly as they were. Random small faces, as a model of a million
// triangles gives them, are drawn both ways: all of them, and only those not passed by.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "raster/coverage.h"
#include "raster/triangles.h"
#include "tests/raster_mapped_fixture.h"

namespace {

using mapped_test::around;
using mapped_test::Corner;
using mapped_test::drawFlat;
using mapped_test::drawGouraud;
using mapped_test::drawTextured;
using mapped_test::Maps;

void drawFlatFloat(const Corner c[3], const Maps&, RenderTarget t) {
    FlatFloatVertex v[3];
    for (int k = 0; k < 3; ++k) v[k] = {packScreenPoint(c[k].x, c[k].y), float(c[k].z) + 0.25f};
    drawFlatTriangleFloatDepth(v, 0x00123456, t);
}

struct Drawer {
    const char* name;
    mapped_test::DrawCorners draw;
    uint32_t depthClear;
    ColumnSteps steps;
};

constexpr ColumnSteps kTruncated = ColumnSteps::Truncated;
const Drawer kDrawers[] = {
    {"Flat", drawFlat, kDepthClear16_16, kTruncated},
    {"FlatFloatDepth", drawFlatFloat, kDepthClearFloat, kTruncated},
    {"Gouraud", drawGouraud, kDepthClear16_16, kTruncated},
    {"Textured", drawTextured, kDepthClear16_16, kTruncated},
    {"GouraudTextured", mapped_test::drawGouraudTextured, kDepthClear16_16, kTruncated},
    {"DoubleTexture", mapped_test::drawDoubleTexture, kDepthClear16_16, kTruncated},
    {"Bump", mapped_test::drawBump, kDepthClear16_16, kTruncated},
    {"BumpTexture", mapped_test::drawBumpTexture, kDepthClear16_16, ColumnSteps::Rounded255},
};

// Corners a few pixels apart (or a few rows and many columns), up to a row past the walked
// height, anywhere on the frame and across its borders; now and then at the ends of 16-bit
// screen space. Or, as `tall`, slivers up to a row past the tallest walked: a column or
// two wide and upright, or slanting across up to a hundred columns.
struct SmallFaces {
    bool tall = false;
    std::mt19937 rng{2601};
    int32_t in(int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    }

    void corners(Corner c[3]) {
        if (tall) return sliver(c);
        // Now and then a wide sliver, whose steps lag the most.
        const int32_t spanX = in(0, 9) ? in(0, 4) : in(0, 600);
        const int32_t spanY = in(0, kCoverageRowsWalked + 1);
        int32_t x = in(-6, kFrameWidth + 2), y = in(-10, kFrameHeight + 2);
        if (in(0, 49) == 0) {
            x = in(0, 1) ? -32768 : 32767 - spanX;
            y = in(0, 1) ? -32768 : 32767 - spanY;
        }
        for (int k = 0; k < 3; ++k) {
            c[k] = {int16_t(x + in(0, spanX)), int16_t(y + in(0, spanY)), int16_t(in(900, 1100)),
                    uint16_t(in(0, 511)), uint16_t(in(0, 511))};
        }
    }

    // Corners along a line from (x, y) down `rows` rows and across `slant` columns, each
    // at most `off` columns beside it; a corner now and then on another's row.
    void sliver(Corner c[3]) {
        const int32_t rows = in(kCoverageRowsWalked + 1, kSliverRowsWalked + 1);
        const int32_t slant = in(0, 2) ? 0 : in(-100, 100);
        const int32_t off = in(0, 3) ? 1 : 2;
        const int32_t x = in(-6, kFrameWidth + 2), y = in(-rows, kFrameHeight + 2);
        int32_t at[3] = {0, rows, in(0, rows)};
        if (in(0, 4) == 0) at[2] = in(0, 1) ? 0 : rows;
        for (int k = 0; k < 3; ++k) {
            const int32_t along = x + slant * at[k] / rows;
            c[k] = {int16_t(along + in(-off, off)), int16_t(y + at[k]), int16_t(in(900, 1100)),
                    uint16_t(in(0, 511)), uint16_t(in(0, 511))};
        }
    }
};

}  // namespace

// Draws random faces (SmallFaces, `tall` as given) into one frame all of them, into
// another only those not passed by; passed-by faces must change no pixel of the first.
void expectPassedByFacesDrawNothing(bool tall, int atLeastEach) {
    Maps maps;
    maps.randomise(26);
    for (const Drawer& d : kDrawers) {
        SCOPED_TRACE(d.name);
        SmallFaces faces;
        faces.tall = tall;
        mapped_test::Frame all, kept;
        std::fill(all.depth.begin(), all.depth.end(), int32_t(d.depthClear));
        std::fill(kept.depth.begin(), kept.depth.end(), int32_t(d.depthClear));
        int passedBy = 0, drawnAnyway = 0;
        for (int n = 0; n < 40000; ++n) {
            Corner c[3];
            faces.corners(c);
            const bool none =
                coversNoPixel(packScreenPoint(c[0].x, c[0].y), packScreenPoint(c[1].x, c[1].y),
                              packScreenPoint(c[2].x, c[2].y), d.steps);
            const std::vector<int64_t> before = none ? around(c, all) : std::vector<int64_t>{};
            d.draw(c, maps, all.target());
            if (none) {
                ++passedBy;
                ASSERT_EQ(around(c, all), before) << "face " << n << " drew a pixel";
            } else {
                ++drawnAnyway;
                d.draw(c, maps, kept.target());
            }
        }
        EXPECT_EQ(all.pixels, kept.pixels);
        EXPECT_EQ(all.depth, kept.depth);
        // Both kinds are common among these faces, so both ways were tried.
        EXPECT_GT(passedBy, atLeastEach);
        EXPECT_GT(drawnAnyway, atLeastEach);
    }
}

TEST(RasterCoverage, FacesPassedByDrawNothingInEveryDrawer) {
    expectPassedByFacesDrawNothing(false, 10000);
}

TEST(RasterCoverage, TallSliversPassedByDrawNothingInEveryDrawer) {
    expectPassedByFacesDrawNothing(true, 4000);
}

// What the rules make of the smallest faces, corner by corner: rows y1 .. y3 - 1, the
// edges' columns on each, a row drawn from its left column up to its right one.
TEST(RasterCoverage, TheRulesOfTheSmallestFaces) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2, x3, y3;
        bool none;
    };
    const Case cases[] = {
        {"three corners on one row", 0, 5, 9, 5, 4, 5, true},
        {"one row, one corner above two", 3, 5, 0, 6, 9, 6, true},
        {"one row, two corners above one apart", 0, 5, 1, 5, 0, 6, false},
        {"one row, two corners above one together", 4, 5, 4, 5, 0, 6, true},
        {"two rows, two above together", 4, 5, 4, 5, 9, 7, true},
        {"two rows, two above apart", 4, 5, 5, 5, 4, 7, false},
        {"two rows, the middle corner on the long edge's halfway column", 0, 5, 1, 6, 3, 7, true},
        {"two rows, the middle corner beside it", 0, 5, 2, 6, 3, 7, false},
        {"two rows, two below whose halfway columns meet", 0, 5, 3, 7, 2, 7, true},
        {"two rows, two below whose halfway columns differ", 0, 5, 4, 7, 1, 7, false},
        {"halfway columns floor, not truncate", -3, 5, -2, 6, 0, 7, true},
        {"three rows on one column", 6, 5, 6, 6, 6, 8, true},
        {"three rows, a sliver the steps keep on one column", 6, 5, 7, 8, 6, 8, true},
        {"three rows, a sliver reaching the next column", 6, 5, 8, 8, 6, 8, false},
        {"the corners in any order", 3, 7, 1, 6, 0, 5, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coversNoPixel(packScreenPoint(int16_t(c.x1), int16_t(c.y1)),
                                packScreenPoint(int16_t(c.x2), int16_t(c.y2)),
                                packScreenPoint(int16_t(c.x3), int16_t(c.y3))),
                  c.none)
            << c.what;
    }
}

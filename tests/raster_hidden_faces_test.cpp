// Faces the model store's loops pass by as hidden behind what is drawn: every depth-tested
// triangle drawer, given them, must leave both buffers exactly as they were. Random small
// faces at about the depths already stored, over depths that vary tile by tile, are drawn
// both ways into whole frames and into bands of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "raster/hidden_faces.h"
#include "raster/triangles.h"
#include "tests/raster_mapped_fixture.h"

namespace {

using mapped_test::around;
using mapped_test::Corner;
using mapped_test::drawFlat;
using mapped_test::drawGouraud;
using mapped_test::drawTextured;
using mapped_test::Maps;

struct Drawer {
    const char* name;
    mapped_test::DrawCorners draw;
    int depthBits;
    ColumnSteps steps;
};

constexpr ColumnSteps kTruncated = ColumnSteps::Truncated;
const Drawer kDrawers[] = {
    {"Flat", drawFlat, kFrac16_16, kTruncated},
    {"Gouraud", drawGouraud, kFrac24_8, kTruncated},
    {"Textured", drawTextured, kFrac24_8, kTruncated},
    {"GouraudTextured", mapped_test::drawGouraudTextured, kFrac24_8, kTruncated},
    {"DoubleTexture", mapped_test::drawDoubleTexture, kFrac24_8, kTruncated},
    {"Bump", mapped_test::drawBump, kFrac24_8, kTruncated},
    {"BumpTexture", mapped_test::drawBumpTexture, kFrac24_8, ColumnSteps::Rounded255},
};

constexpr int16_t kDepth = 1000;

// Stored depths about kDepth, each 8 x 8 tile a few fractions nearer or farther, so that
// a face of about that depth is hidden in some places and shows in others.
void fillTiles(mapped_test::Frame& f, int depthBits, std::mt19937& rng) {
    const int32_t one = 1 << depthBits;
    std::uniform_int_distribution<int32_t> offset(-3 * one / 2, one / 4);
    for (int ty = 0; ty < kFrameHeight; ty += 8) {
        for (int tx = 0; tx < kFrameWidth; tx += 8) {
            const int32_t d = kDepth * one + offset(rng);
            for (int y = ty; y < std::min(ty + 8, kFrameHeight); ++y) {
                for (int x = tx; x < std::min(tx + 8, kFrameWidth); ++x)
                    f.depth[size_t(y) * kFrameWidth + x] = d;
            }
        }
    }
}

// Corners a few pixels apart, now and then a long or wide sliver, anywhere on the frame
// and across its borders, their depths a unit or two about kDepth.
void smallFace(Corner c[3], std::mt19937& rng) {
    auto in = [&rng](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    const int32_t spanX = in(0, 9) ? in(0, 6) : in(0, kHiddenColumnsLooked + 2);
    const int32_t spanY = in(0, 9) ? in(0, 6) : in(0, kHiddenRowsLooked + 2);
    const int32_t x = in(-6, kFrameWidth + 2), y = in(-6, kFrameHeight + 2);
    for (int k = 0; k < 3; ++k) {
        c[k] = {int16_t(x + in(0, spanX)), int16_t(y + in(0, spanY)), int16_t(kDepth + in(-1, 2)),
                uint16_t(in(0, 511)), uint16_t(in(0, 511))};
    }
}

// Whether any of the face's rows y1 .. y3 - 1 lies in the band.
bool meetsBand(const Corner c[3], RowBand band) {
    return std::min({c[0].y, c[1].y, c[2].y}) < band.end &&
           std::max({c[0].y, c[1].y, c[2].y}) > band.first;
}

bool hidden(const Corner c[3], const Drawer& d, RenderTarget t) {
    return hiddenByDrawnDepths(packScreenPoint(c[0].x, c[0].y), packScreenPoint(c[1].x, c[1].y),
                               packScreenPoint(c[2].x, c[2].y), c[0].z, c[1].z, c[2].z, d.depthBits,
                               d.steps, t);
}

}  // namespace

// Into one frame every face, into another only those not hidden: the two end the same, and
// each hidden face, drawn into the first, changed nothing there. The frames are drawn whole
// and in bands of 37 rows, the faces of each band tested against that band alone.
TEST(RasterHiddenFaces, HiddenFacesDrawNothingInEveryDrawer) {
    Maps maps;
    maps.randomise(26);
    for (const Drawer& d : kDrawers) {
        for (const int bandRows : {kFrameHeight, 37}) {
            SCOPED_TRACE(std::string(d.name) + (bandRows == kFrameHeight ? " whole" : " bands"));
            std::mt19937 rng(2602);
            mapped_test::Frame all, kept;
            fillTiles(all, d.depthBits, rng);
            kept.depth = all.depth;
            int passed = 0, drawn = 0;
            for (int n = 0; n < 30000; ++n) {
                Corner c[3];
                smallFace(c, rng);
                for (int first = 0; first < kFrameHeight; first += bandRows) {
                    const RowBand band{first, std::min(first + bandRows, kFrameHeight)};
                    RenderTarget inAll = all.target(), inKept = kept.target();
                    inAll.rows = inKept.rows = band;
                    const bool counted = meetsBand(c, band);
                    if (hidden(c, d, inKept)) {
                        passed += counted;
                        const std::vector<int64_t> before = around(c, all);
                        d.draw(c, maps, inAll);
                        ASSERT_EQ(around(c, all), before)
                            << "face " << n << " drew a pixel in rows from " << band.first;
                    } else {
                        drawn += counted;
                        d.draw(c, maps, inAll);
                        d.draw(c, maps, inKept);
                    }
                }
                if (bandRows != kFrameHeight && n == 5000) break;  // bands: fewer faces
            }
            EXPECT_EQ(all.pixels, kept.pixels);
            EXPECT_EQ(all.depth, kept.depth);
            // Both kinds are common among these faces, so both ways were tried.
            EXPECT_GT(passed, 800);
            EXPECT_GT(drawn, 800);
        }
    }
}

// The cases at the bounds: equal depths hide (the first drawn keeps a pixel), one nearer
// stored fraction anywhere under the face shows it, the face's rows and columns alone are
// looked at, and what lies outside the band or the frame is hidden.
TEST(RasterHiddenFaces, TheBoundsOfTheLook) {
    mapped_test::Frame f;
    const int32_t stored = kDepth * 256;
    std::fill(f.depth.begin(), f.depth.end(), stored);
    struct Case {
        const char* what;
        int x1, y1, x2, y2, x3, y3;
        int16_t nearest;
        int nearerX, nearerY;  // a stored depth one fraction farther there, or -1
        RowBand rows;
        ColumnSteps steps;
        bool hidden;
    };
    const RowBand all{};
    const Case cases[] = {
        {"at the stored depth", 10, 10, 20, 12, 14, 18, kDepth, -1, -1, all, kTruncated, true},
        {"a unit nearer", 10, 10, 20, 12, 14, 18, kDepth - 1, -1, -1, all, kTruncated, false},
        {"one farther entry under it", 10, 10, 20, 12, 14, 18, kDepth, 19, 17, all, kTruncated,
         false},
        {"one beside its first column", 10, 10, 20, 12, 14, 18, kDepth, 9, 11, all, kTruncated,
         true},
        {"one on its bottom row, which it does not draw", 10, 10, 20, 12, 14, 18, kDepth, 14, 18,
         all, kTruncated, true},
        {"rounded steps look a column further", 10, 10, 20, 12, 14, 18, kDepth, 9, 11, all,
         ColumnSteps::Rounded255, false},
        {"rounded steps take the depth a little nearer", 10, 10, 20, 12, 14, 18, kDepth, -1, -1,
         all, ColumnSteps::Rounded255, false},
        {"the farther entry outside the band", 10, 10, 20, 12, 14, 18, kDepth, 19, 17,
         RowBand{0, 15}, kTruncated, true},
        {"at the frame's right end", 1198, 10, 1230, 12, 1205, 18, kDepth, 1199, 12, all,
         kTruncated, false},
        {"wholly right of the frame", 1200, 10, 1210, 12, 1205, 18, kDepth - 5, -1, -1, all,
         kTruncated, true},
        {"too tall to look at", 10, 10, 20, 12, 14, 10 + kHiddenRowsLooked + 1, kDepth, -1, -1, all,
         kTruncated, false},
    };
    for (const Case& c : cases) {
        if (c.nearerX >= 0) f.depth[size_t(c.nearerY) * kFrameWidth + c.nearerX] = stored + 1;
        RenderTarget t = f.target();
        t.rows = c.rows;
        EXPECT_EQ(hiddenByDrawnDepths(packScreenPoint(int16_t(c.x1), int16_t(c.y1)),
                                      packScreenPoint(int16_t(c.x2), int16_t(c.y2)),
                                      packScreenPoint(int16_t(c.x3), int16_t(c.y3)), c.nearest,
                                      int16_t(c.nearest + 3), int16_t(c.nearest + 1), kFrac24_8,
                                      c.steps, t),
                  c.hidden)
            << c.what;
        if (c.nearerX >= 0) f.depth[size_t(c.nearerY) * kFrameWidth + c.nearerX] = stored;
    }
}

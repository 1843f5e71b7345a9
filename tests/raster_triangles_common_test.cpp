// Rules every one of the four drawers follows: which pixels a triangle covers, vertex
// order, row clipping and the equal-depth tie.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "raster/triangles.h"
#include "tests/raster_test_support.h"

namespace {

using raster_test::at;
using raster_test::TestMap;
using raster_test::TestTarget;

constexpr uint32_t kBackground = 0x00000000;

// A drawer-neutral corner: position, screen depth and one shade 0..255 that each drawer
// turns into its own attribute (colour, channels or map coordinates).
struct Corner {
    int x, y;
    int16_t z;
    uint16_t shade;
};
using Face = std::array<Corner, 3>;

const TestMap& sharedMap() {
    static TestMap map;
    return map;
}

struct Drawer {
    const char* name;
    uint32_t clearDepth;
    std::function<void(const Face&, RenderTarget)> draw;
};

// Flat faces take one colour from the sum of their shades, whatever the corner order.
uint32_t flatColour(const Face& f) {
    return (f[0].shade + f[1].shade + f[2].shade) * 0x00010305u;
}

const Drawer kDrawers[] = {
    {"Flat", kDepthClear16_16,
     [](const Face& f, RenderTarget t) {
         FlatVertex v[3];
         for (int i = 0; i < 3; ++i) v[i] = {at(f[i].x, f[i].y), f[i].z};
         drawFlatTriangle(v, flatColour(f), t);
     }},
    {"FlatFloatDepth", kDepthClearFloat,
     [](const Face& f, RenderTarget t) {
         FlatFloatVertex v[3];
         for (int i = 0; i < 3; ++i) v[i] = {at(f[i].x, f[i].y), float(f[i].z) + 0.25f};
         drawFlatTriangleFloatDepth(v, flatColour(f), t);
     }},
    {"Gouraud", kDepthClear16_16,
     [](const Face& f, RenderTarget t) {
         GouraudVertex v[3];
         for (int i = 0; i < 3; ++i) {
             uint16_t s = f[i].shade;
             v[i] = {at(f[i].x, f[i].y), f[i].z, s, uint16_t(255 - s), uint16_t(s / 2)};
         }
         drawGouraudTriangle(v, t);
     }},
    {"Textured", kDepthClear16_16,
     [](const Face& f, RenderTarget t) {
         TexturedVertex v[3];
         for (int i = 0; i < 3; ++i) {
             uint16_t s = f[i].shade;
             v[i] = {at(f[i].x, f[i].y), f[i].z, s, uint16_t(2 * s)};
         }
         drawTexturedTriangle(v, sharedMap().data(), t);
     }},
};

class EveryDrawer : public ::testing::TestWithParam<Drawer> {
   protected:
    TestTarget target_{kBackground, GetParam().clearDepth};
    void draw(const Face& f) { GetParam().draw(f, target_.target()); }
    bool drawn(int x, int y) const { return target_.pixel(x, y) != kBackground; }

    // Checks that exactly the pixels with covers(x, y) were drawn.
    template <typename Covers>
    void expectCoverage(Covers covers) {
        int wrong = 0;
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                if (drawn(x, y) == covers(x, y)) continue;
                if (++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

// Top row and left column drawn, bottom row and right column not, for a face with a
// flat top and one with a flat bottom.
TEST_P(EveryDrawer, CoversTopRowAndLeftColumnButNotBottomRowOrRightColumn) {
    draw({{{10, 10, 100, 50}, {20, 10, 100, 50}, {10, 20, 100, 50}}});
    expectCoverage([](int x, int y) { return y >= 10 && y < 20 && x >= 10 && x < 30 - y; });

    target_.clear(kBackground, GetParam().clearDepth);
    draw({{{120, 10, 100, 50}, {110, 20, 100, 50}, {120, 20, 100, 50}}});
    expectCoverage([](int x, int y) { return y >= 10 && y < 20 && x >= 130 - y && x < 120; });

    // An edge that moves one column left over 300 rows steps by -256 / 300, which
    // truncates to 0: it stays in column 100.
    target_.clear(kBackground, GetParam().clearDepth);
    draw({{{100, 0, 100, 50}, {99, 300, 100, 50}, {400, 300, 100, 50}}});
    expectCoverage([](int x, int y) { return y < 300 && x >= 100 && x < 100 + y; });

    // Past the bottom right corner: clipped to column 1199 and row 674.
    target_.clear(kBackground, GetParam().clearDepth);
    draw({{{1150, 650, 100, 50}, {1300, 650, 100, 50}, {1150, 700, 100, 50}}});
    expectCoverage([](int x, int y) { return y >= 650 && x >= 1150 && x < 1300 - 3 * (y - 650); });
    EXPECT_TRUE(target_.guardsIntact());
}

TEST_P(EveryDrawer, OneRowTallFaceDrawsOnlyItsTopRowAndAFlatFaceNothing) {
    draw({{{10, 10, 100, 50}, {30, 10, 100, 50}, {20, 11, 100, 50}}});
    expectCoverage([](int x, int y) { return y == 10 && x >= 10 && x < 30; });

    target_.clear(kBackground, GetParam().clearDepth);
    draw({{{10, 40, 100, 50}, {300, 40, 100, 50}, {20, 40, 100, 50}}});
    expectCoverage([](int, int) { return false; });
}

// Every order of the same corners gives the same pixels and depths, with distinct rows
// and with two corners sharing the top row.
TEST_P(EveryDrawer, VertexOrderDoesNotMatter) {
    const Face faces[] = {
        {{{100, 50, 300, 10}, {400, 200, 900, 250}, {30, 400, 50, 128}}},
        {{{500, 100, 700, 0}, {800, 100, 20, 255}, {650, 420, 400, 77}}},
    };
    for (const Face& face : faces) {
        TestTarget reference{kBackground, GetParam().clearDepth};
        GetParam().draw(face, reference.target());
        Face order = face;
        std::sort(order.begin(), order.end(), [](Corner a, Corner b) { return a.x < b.x; });
        do {
            target_.clear(kBackground, GetParam().clearDepth);
            draw(order);
            EXPECT_TRUE(raster_test::sameBuffers(target_, reference))
                << order[0].x << " " << order[1].x << " " << order[2].x;
        } while (std::next_permutation(order.begin(), order.end(),
                                       [](Corner a, Corner b) { return a.x < b.x; }));
    }
}

// Rows above the buffer are stepped through, not clipped: the rows that show are those
// the face draws when moved down into view.
TEST_P(EveryDrawer, FaceAboveRowZeroShowsTheRowsItWouldDrawThere) {
    Face face{{{40, -30, 100, 20}, {300, -5, 600, 200}, {90, 60, 400, 90}}};
    draw(face);
    TestTarget moved{kBackground, GetParam().clearDepth};
    for (Corner& c : face) c.y += 30;
    GetParam().draw(face, moved.target());
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(target_.pixel(x, y), moved.pixel(x, y + 30)) << x << ", " << y;
            ASSERT_EQ(target_.depth(x, y), moved.depth(x, y + 30)) << x << ", " << y;
        }
    }
}

// The second of two faces at the same depths changes nothing, whatever its colour.
TEST_P(EveryDrawer, AtEqualDepthTheFirstFaceDrawnKeepsThePixel) {
    Face first{{{13, 7, 300, 10}, {411, 203, 900, 250}, {31, 399, 50, 128}}};
    draw(first);
    TestTarget once{kBackground, GetParam().clearDepth};
    GetParam().draw(first, once.target());

    Face second = first;
    for (Corner& c : second) c.shade = uint16_t(255 - c.shade);
    draw(second);
    EXPECT_TRUE(raster_test::sameBuffers(target_, once));
}

TEST_P(EveryDrawer, FacesWhollyLeftOrAboveOrAtTheOverflowMarkerWriteNothingOutside) {
    const Face faces[] = {
        {{{-1, 10, 100, 1}, {-500, 300, 100, 2}, {-32768, 600, 100, 3}}},
        {{{10, -1, 100, 1}, {900, -32768, 100, 2}, {400, -3, 100, 3}}},
        {{{-32768, -32768, 100, 1}, {32767, -32768, 100, 2}, {0, 32767, 100, 3}}},
    };
    for (int i = 0; i < 2; ++i) {
        draw(faces[i]);
        expectCoverage([](int, int) { return false; });
    }
    draw(faces[2]);
    EXPECT_TRUE(target_.guardsIntact());
}

std::string drawerName(const ::testing::TestParamInfo<Drawer>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(RasterTriangles, EveryDrawer, ::testing::ValuesIn(kDrawers), drawerName);

// 16.16 depth and map coordinates advance exactly on a left clip (channels round down to
// a unit there and float depths round differently), so these faces show across column 0
// exactly what they draw when moved right.
using ExactLeftClip = EveryDrawer;
TEST_P(ExactLeftClip, FaceAcrossColumnZeroShowsWhatItDrawsMovedRight) {
    Face face{{{-37, 5, 300, 10}, {411, 203, 900, 250}, {-300, 399, 50, 128}}};
    draw(face);
    TestTarget moved{kBackground, GetParam().clearDepth};
    for (Corner& c : face) c.x += 300;
    GetParam().draw(face, moved.target());
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x + 300 < kFrameWidth; ++x) {
            ASSERT_EQ(target_.pixel(x, y), moved.pixel(x + 300, y)) << x << ", " << y;
            ASSERT_EQ(target_.depth(x, y), moved.depth(x + 300, y)) << x << ", " << y;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(RasterTriangles, ExactLeftClip,
                         ::testing::Values(kDrawers[0], kDrawers[3]), drawerName);

}  // namespace

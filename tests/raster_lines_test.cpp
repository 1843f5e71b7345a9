/*
 * Checks the depth-tested Gouraud and textured line drawers in two ways: against pixels worked out
 * by hand for small cases, and against a slow model for thousands of random lines. Each test draws
 * into a Buffers, whose frame sits between guard zones, and reads pixels and depths back from it.
 * The model computes every pixel directly from its index along the line, so it shares no stepping
 * state with the drawers. In the random tests the drawer and the model receive the same lines in
 * the same order, because the depth left by earlier lines decides which later pixels are written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "raster/lines.h"

namespace {

// Buffers::drawn() treats this value as the mark of an untouched pixel, so a line storing exactly
// this depth would count as not drawn.
constexpr int32_t kClearDepth = int32_t(kDepthClear16_16);

// A frame and depth buffer on the heap with guard zones around both. The depth guard
// holds the farthest depth, so a stray access there passes the depth test and writes,
// which the guard check then sees.
struct Buffers {
    // Counted in elements on each side: a little over three rows of 1200 columns. A write that
    // strays further than this misses the guard altogether.
    static constexpr int kGuard = 4096;
    // The top byte 0xA5 matches neither a Gouraud pixel (top byte 0) nor a texel of numberedMap()
    // (top byte 0xC0), so no correct colour can pass for the guard.
    static constexpr uint32_t kPixelGuard = 0xA5A5A5A5u;

    std::vector<uint32_t> pixels = std::vector<uint32_t>(kFramePixels + 2 * kGuard, kPixelGuard);
    std::vector<int32_t> depth = std::vector<int32_t>(kFramePixels + 2 * kGuard, INT32_MAX);

    // Both vectors begin filled with their guard values from end to end; only the frame in the
    // middle is cleared here, which leaves the guards standing on either side.
    Buffers() {
        std::fill_n(pixels.begin() + kGuard, kFramePixels, 0u);
        std::fill_n(depth.begin() + kGuard, kFramePixels, kClearDepth);
    }
    // The pointers skip the leading guard and point into this object's vectors, so the target must
    // not outlive the Buffers.
    RenderTarget target() { return {pixels.data() + kGuard, depth.data() + kGuard}; }
    // There is no bounds check per row: x = -1 would silently read the last column of the row
    // above.
    uint32_t pixel(int x, int y) const { return pixels[kGuard + y * kFrameWidth + x]; }
    int32_t depthAt(int x, int y) const { return depth[kGuard + y * kFrameWidth + x]; }
    bool guardsIntact() const {
        auto intact = [](const auto& v, auto value) {
            return std::all_of(v.begin(), v.begin() + kGuard, [&](auto e) { return e == value; }) &&
                   std::all_of(v.end() - kGuard, v.end(), [&](auto e) { return e == value; });
        };
        return intact(pixels, kPixelGuard) && intact(depth, INT32_MAX);
    }
    // Pixels that differ from a cleared frame, in row order.
    std::vector<std::pair<int, int>> drawn() const {
        // Depth decides, not colour, so a line drawn in black still counts. The inner loop runs
        // over x, which gives the row order the expected pixel lists are written in.
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                if (depthAt(x, y) != kClearDepth) out.push_back({x, y});
        return out;
    }
};

// Guards are compared along with the frame, so a stray write in only one of the two makes them
// unequal.
bool operator==(const Buffers& l, const Buffers& r) {
    return l.pixels == r.pixels && l.depth == r.depth;
}

// A map whose texels are all different and carry a top byte.
std::vector<uint32_t> numberedMap() {
    std::vector<uint32_t> map(kMapTexels);  // exact size: ASan sees any read past it
    // An index below 512 * 512 needs 18 bits and never reaches the top byte, so a pixel's value
    // tells exactly which texel was read.
    for (uint32_t i = 0; i < map.size(); ++i) map[i] = 0xC0000000u | i;
    return map;
}

// The colours default to 0 for tests that look only at the path or the depth.
GouraudLineEnd gouraudEnd(int16_t x, int16_t y, int16_t z, uint16_t r = 0, uint16_t g = 0,
                          uint16_t b = 0) {
    return {x, y, z, r, g, b};
}
TexturedLineEnd texturedEnd(int16_t x, int16_t y, int16_t z, uint16_t u = 0, uint16_t v = 0) {
    return {x, y, z, u, v};
}

// The lines written out from their definition, one pixel at a time, without the
// drawer's incremental stepping: pixel i of the path is handed to `plot` with A, B, i, n.
template <typename End, typename Plot>
void modelLine(End a, End b, Plot plot) {
    auto inside = [](const End& e) {
        return e.x >= 0 && e.y >= 0 && e.x < kFrameWidth && e.y < kFrameHeight;
    };
    // A line with either endpoint outside is dropped whole; nothing is clipped to the frame.
    if (!inside(a) || !inside(b)) return;
    int dx = b.x - a.x, dy = b.y - a.y;
    enum { Vertical, Horizontal, Diagonal, Steep, Shallow } kind;
    // The order of these tests matters. A single point has dx == 0 and becomes Vertical with n =
    // 0, so the loop below does not run and nothing is divided by zero.
    if (dx == 0)
        kind = Vertical;
    else if (dy == 0)
        kind = Horizontal;
    else if (std::abs(dx) == std::abs(dy))
        kind = Diagonal;
    else if (std::abs(dx) < std::abs(dy))
        kind = Steep;
    else
        kind = Shallow;
    bool byY = kind == Vertical || kind == Steep;
    // The path runs toward larger y for Vertical and Steep and toward larger x for the rest. The
    // swap makes n non-negative and fixes which end is left out: the one with the larger
    // coordinate on that axis.
    if ((byY && b.y < a.y) || (!byY && b.x < a.x)) std::swap(a, b);
    int n = byY ? b.y - a.y : b.x - a.x;
    for (int i = 0; i < n; ++i) {
        int x = a.x, y = a.y;
        switch (kind) {
            case Vertical:
                y += i;
                break;
            case Horizontal:
                x += i;
                break;
            case Diagonal:
                x += i;
                y += b.y >= a.y ? i : -i;
                break;
            case Steep:
                // The division truncates toward zero while the shift floors, and both roundings
                // shape the path. From x = 5 to 0 over 10 rows the step is -1280 / 10 = -128; at i
                // = 1 the column is (1280 - 128) >> 8 = 4, and at i = 9 it is 128 >> 8 = 0.
                x = (a.x * 256 + i * ((b.x - a.x) * 256 / n)) >> 8;
                y += i;
                break;
            case Shallow:
                x += i;
                // Flooring makes a line with falling y leave its first row at once: from y = 2 to
                // 0 over 10 columns the step is -51, and at i = 1 the row is (512 - 51) >> 8 = 1.
                y = (a.y * 256 + i * ((b.y - a.y) * 256 / n)) >> 8;
                break;
        }
        // a and b are passed as they stand after the swap, so the attributes start from the same
        // end as the path.
        plot(x, y, a, b, i, n);
    }
}

// The step is truncated before it is multiplied by i, so the rounding loss grows along the line as
// it does with repeated addition. From 0 to 255 over 7 pixels the step is 9325 and i = 6 gives
// 55950, where a single division at the end would give 55954. n must not be 0. Even a difference
// of 65535 fits: 65535 * 256 is 16776960.
int32_t lerp24_8(int from, int to, int i, int n) {
    return from * 256 + i * ((to - from) * 256 / n);
}

void modelGouraud(const GouraudLineEnd& p, const GouraudLineEnd& q, Buffers& out) {
    modelLine(p, q, [&](int x, int y, auto a, auto b, int i, int n) {
        int32_t z = lerp24_8(a.z, b.z, i, n);
        int32_t& stored = out.depth[Buffers::kGuard + y * kFrameWidth + x];
        // Equal depth loses, so the line drawn first keeps the pixel; neither depth nor colour is
        // touched then.
        if (z >= stored) return;
        stored = z;
        // Nothing masks the channels: the inputs must be at most 255, or one channel would spill
        // into the next when they are packed.
        uint32_t r = lerp24_8(a.r, b.r, i, n) >> 8;
        uint32_t g = lerp24_8(a.g, b.g, i, n) >> 8;
        uint32_t bl = lerp24_8(a.b, b.b, i, n) >> 8;
        out.pixels[Buffers::kGuard + y * kFrameWidth + x] = r << 16 | g << 8 | bl;
    });
}

void modelTextured(const TexturedLineEnd& p, const TexturedLineEnd& q, const uint32_t* map,
                   Buffers& out) {
    modelLine(p, q, [&](int x, int y, auto a, auto b, int i, int n) {
        int32_t z = lerp24_8(a.z, b.z, i, n);
        int32_t& stored = out.depth[Buffers::kGuard + y * kFrameWidth + x];
        if (z >= stored) return;
        stored = z;
        uint32_t u = lerp24_8(a.u, b.u, i, n) >> 8;
        uint32_t v = lerp24_8(a.v, b.v, i, n) >> 8;
        // The map wraps as one linear array, not per row: u = 512 reads on into the next row, and
        // only the combined index is reduced. The texel is copied whole, top byte included.
        out.pixels[Buffers::kGuard + y * kFrameWidth + x] = map[(v * 512 + u) % kMapTexels];
    });
}

using Pixels = std::vector<std::pair<int, int>>;

TEST(RasterLines, HorizontalGouraudStepsRedAndDepthFromTheStart) {
    Buffers buf;
    // Red rises by 100 * 256 / 10 = 2560 per pixel, exactly 10 levels, so no rounding enters the
    // expected colours.
    drawGouraudLine(gouraudEnd(10, 5, 10, 0), gouraudEnd(20, 5, 0, 100), buf.target());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(buf.pixel(10 + i, 5), uint32_t(10 * i) << 16) << i;
        // 24.8 depth 2560 stepping by -2560 / 10 = -256.
        EXPECT_EQ(buf.depthAt(10 + i, 5), 2560 - 256 * i) << i;
    }
    EXPECT_EQ(buf.drawn().size(), 10u);  // column 20 is the end and is not drawn

    // A depth step that does not divide evenly truncates toward zero: -2560 / 3 = -853.
    Buffers uneven;
    drawGouraudLine(gouraudEnd(0, 0, 10), gouraudEnd(3, 0, 0), uneven.target());
    EXPECT_EQ(uneven.depthAt(1, 0), 2560 - 853);
    EXPECT_EQ(uneven.depthAt(2, 0), 2560 - 2 * 853);
}

TEST(RasterLines, GouraudChannelsAreFlooredAndKeepTheTopByteClear) {
    Buffers buf;
    // Blue 255 -> 0 and green 0 -> 255 over 7 pixels; red constant at 255.
    drawGouraudLine(gouraudEnd(100, 100, 50, 255, 0, 255), gouraudEnd(107, 100, 50, 255, 255, 0),
                    buf.target());
    int32_t up = 255 * 256 / 7;  // 9325
    for (int i = 0; i < 7; ++i) {
        uint32_t g = uint32_t(i * up) >> 8;
        // The falling channel is floored too, so the two need not add up to 255: at i = 1 green is
        // 9325 >> 8 = 36 and blue is 55955 >> 8 = 218.
        uint32_t b = uint32_t(255 * 256 - i * up) >> 8;
        EXPECT_EQ(buf.pixel(100 + i, 100), 0xFF0000u | g << 8 | b) << i;
    }
}

TEST(RasterLines, PathsOfTheFiveCases) {
    struct Case {
        const char* name;
        int16_t x1, y1, x2, y2;
        Pixels pixels;  // in row order
    };
    // The vertical and horizontal cases are given from the larger coordinate to the smaller, so
    // they also need the endpoints swapped: the pixels left out are (4, 7) and (9, 2), where those
    // lines start.
    const Case cases[] = {
        {"vertical", 4, 7, 4, 3, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}},
        {"horizontal", 9, 2, 6, 2, {{6, 2}, {7, 2}, {8, 2}}},
        {"diagonal down", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"diagonal up", 0, 3, 3, 0, {{2, 1}, {1, 2}, {0, 3}}},
        // sy = 2 * 256 / 10 = 51: the row changes where 51 * i reaches 256.
        {"shallow",
         0,
         0,
         10,
         2,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
        // Starts at the smaller y; sx = -5 * 256 / 10 = -128.
        {"steep",
         0,
         10,
         5,
         0,
         {{5, 0}, {4, 1}, {4, 2}, {3, 3}, {3, 4}, {2, 5}, {2, 6}, {1, 7}, {1, 8}, {0, 9}}},
    };
    for (const Case& c : cases) {
        Buffers gouraud, textured;
        drawGouraudLine(gouraudEnd(c.x1, c.y1, 1), gouraudEnd(c.x2, c.y2, 1), gouraud.target());
        std::vector<uint32_t> map = numberedMap();
        drawTexturedLine(texturedEnd(c.x1, c.y1, 1), texturedEnd(c.x2, c.y2, 1), map.data(),
                         textured.target());
        EXPECT_EQ(gouraud.drawn(), c.pixels) << c.name;
        EXPECT_EQ(textured.drawn(), c.pixels) << c.name;
    }
}

TEST(RasterLines, EndpointOrderDoesNotMatter) {
    // One line for each path, with the diagonal in both directions: vertical, horizontal, diagonal
    // down, diagonal up, steep (17 columns over 73 rows) and shallow (73 columns over 17 rows).
    // The depth runs from 100 to -300, so it also changes sign on the way.
    const GouraudLineEnd lines[][2] = {
        {gouraudEnd(30, 40, 100, 0, 50, 200), gouraudEnd(30, 90, -300, 255, 10, 0)},
        {gouraudEnd(30, 40, 100, 0, 50, 200), gouraudEnd(95, 40, -300, 255, 10, 0)},
        {gouraudEnd(30, 40, 100, 0, 50, 200), gouraudEnd(80, 90, -300, 255, 10, 0)},
        {gouraudEnd(30, 90, 100, 0, 50, 200), gouraudEnd(80, 40, -300, 255, 10, 0)},
        {gouraudEnd(30, 40, 100, 0, 50, 200), gouraudEnd(47, 113, -300, 255, 10, 0)},
        {gouraudEnd(30, 40, 100, 0, 50, 200), gouraudEnd(103, 23, -300, 255, 10, 0)},
    };
    std::vector<uint32_t> map = numberedMap();
    for (const auto& l : lines) {
        Buffers forward, backward;
        drawGouraudLine(l[0], l[1], forward.target());
        drawGouraudLine(l[1], l[0], backward.target());
        EXPECT_TRUE(forward == backward) << l[1].x << "," << l[1].y;

        // u rises while v falls, so starting one of them from the wrong end changes the texels
        // read.
        TexturedLineEnd t0 = texturedEnd(l[0].x, l[0].y, l[0].z, 3, 400);
        TexturedLineEnd t1 = texturedEnd(l[1].x, l[1].y, l[1].z, 300, 20);
        Buffers texForward, texBackward;
        drawTexturedLine(t0, t1, map.data(), texForward.target());
        drawTexturedLine(t1, t0, map.data(), texBackward.target());
        EXPECT_TRUE(texForward == texBackward) << l[1].x << "," << l[1].y;
    }
}

TEST(RasterLines, NothingDrawnForAPointOrAnEndpointOutsideTheFrame) {
    // Some of these pass through the frame, such as the one from column -1 to 40, and must still
    // leave it empty. The last spans 65535 columns, a difference too large for 16 bits.
    const int16_t lines[][4] = {
        {50, 50, 50, 50},        // a single point
        {0, 0, 0, 0},            //
        {1100, 600, 1200, 600},  // one column past the right edge
        {1100, 600, 1100, 675},  // one row past the bottom
        {1200, 675, 1100, 600},  //
        {-1, 10, 40, 10},        // negative coordinates
        {10, -1, 10, 40},        //
        {20, 20, -5, -5},        //
        {-32768, 300, 32767, 300},
    };
    std::vector<uint32_t> map = numberedMap();
    for (const auto& l : lines) {
        Buffers gouraud, textured;
        drawGouraudLine(gouraudEnd(l[0], l[1], 0, 255, 255, 255), gouraudEnd(l[2], l[3], 0),
                        gouraud.target());
        drawTexturedLine(texturedEnd(l[0], l[1], 0), texturedEnd(l[2], l[3], 0), map.data(),
                         textured.target());
        EXPECT_TRUE(gouraud.drawn().empty()) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
        EXPECT_TRUE(textured.drawn().empty()) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
    }

    // The last column and row are inside: a line ending there draws up to it.
    Buffers corner;
    // This line covers columns 1190 to 1198 of the last row and the next one rows 665 to 673 of
    // the last column: 9 + 9 = 18 pixels. The corner (1199, 674) is the excluded end of both.
    drawGouraudLine(gouraudEnd(1199, 674, 0), gouraudEnd(1190, 674, 0), corner.target());
    drawGouraudLine(gouraudEnd(1199, 665, 0), gouraudEnd(1199, 674, 0), corner.target());
    EXPECT_EQ(corner.drawn().size(), 18u);
    EXPECT_NE(corner.depthAt(1199, 673), kClearDepth);
    EXPECT_EQ(corner.depthAt(1199, 674), kClearDepth);
}

TEST(RasterLines, NearerWinsAndEqualDepthKeepsTheFirst) {
    // A horizontal and a vertical line crossing at (20, 20); red marks the first drawn.
    struct Case {
        int16_t firstZ, secondZ;
        bool firstKeeps;
    };
    const Case cases[] = {{10, 5, false}, {5, 10, true}, {7, 7, true}};
    for (const Case& c : cases) {
        Buffers buf;
        drawGouraudLine(gouraudEnd(10, 20, c.firstZ, 255), gouraudEnd(30, 20, c.firstZ, 255),
                        buf.target());
        drawGouraudLine(gouraudEnd(20, 10, c.secondZ, 0, 255),
                        gouraudEnd(20, 30, c.secondZ, 0, 255), buf.target());
        // Both lines have constant depth, so at the crossing the second must be strictly nearer to
        // replace the first.
        EXPECT_EQ(buf.pixel(20, 20), c.firstKeeps ? 0xFF0000u : 0x00FF00u) << c.firstZ;
        EXPECT_EQ(buf.depthAt(20, 20), std::min(c.firstZ, c.secondZ) * 256) << c.firstZ;
    }
}

TEST(RasterLines, TexturedLineReadsTheInterpolatedTexelWithItsTopByte) {
    std::vector<uint32_t> map = numberedMap();
    Buffers buf;
    // u advances 100 * 256 / 10 = 2560 per pixel, exactly 10 texels, while v stays on row 7.
    drawTexturedLine(texturedEnd(10, 5, 0, 0, 7), texturedEnd(20, 5, 0, 100, 7), map.data(),
                     buf.target());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(buf.pixel(10 + i, 5), map[7 * 512 + 10 * i]) << i;
    EXPECT_EQ(buf.pixel(10, 5) >> 24, 0xC0u);
    EXPECT_EQ(buf.drawn().size(), 10u);

    // One texel along the whole line when both ends share it.
    Buffers same;
    drawTexturedLine(texturedEnd(3, 3, 0, 77, 99), texturedEnd(40, 60, 9, 77, 99), map.data(),
                     same.target());
    for (auto [x, y] : same.drawn()) EXPECT_EQ(same.pixel(x, y), map[99 * 512 + 77]);
}

TEST(RasterLines, SteepTexturedLineTestsItsInterpolatedDepth) {
    std::vector<uint32_t> map = numberedMap();
    Buffers buf;
    // Two earlier horizontal lines at depth 100 across rows 25 and 75.
    drawTexturedLine(texturedEnd(0, 25, 100, 1, 0), texturedEnd(100, 25, 100, 1, 0), map.data(),
                     buf.target());
    drawTexturedLine(texturedEnd(0, 75, 100, 1, 0), texturedEnd(100, 75, 100, 1, 0), map.data(),
                     buf.target());
    // Steep from depth 0 at row 0 to 200 at row 100: 50 at row 25, 150 at row 75.
    drawTexturedLine(texturedEnd(50, 0, 0, 2, 0), texturedEnd(60, 100, 200, 2, 0), map.data(),
                     buf.target());
    // The column is (12800 + 625) >> 8 = 52 here and (12800 + 1875) >> 8 = 57 at row 75.
    int x25 = (50 * 256 + 25 * 25) >> 8;  // sx = 10 * 256 / 100 = 25
    int x75 = (50 * 256 + 75 * 25) >> 8;
    EXPECT_EQ(buf.pixel(x25, 25), map[2]);
    // Depth advances 200 * 256 / 100 = 512 per row. At row 25 it is 12800, nearer than the stored
    // 25600; at row 75 it is 38400, so the earlier line stays.
    EXPECT_EQ(buf.depthAt(x25, 25), 25 * 512);
    EXPECT_EQ(buf.pixel(x75, 75), map[1]);
    EXPECT_EQ(buf.depthAt(x75, 75), 100 * 256);
    // Row 74 is also column 57 and had nothing drawn on it, so the steep line shows there. It was
    // still being drawn just before row 75, where the depth test hid it.
    EXPECT_EQ(buf.depthAt(x75, 74), 74 * 512);
}

TEST(RasterLines, CoordinateOf512AtTheStartStaysInsideTheMap) {
    std::vector<uint32_t> map = numberedMap();
    struct Case {
        uint16_t u, v;
        uint32_t texel;  // (v * 512 + u) mod 512 * 512
    };
    // For example, u = 512 and v = 511 give 511 * 512 + 512 = 262144, one past the last texel,
    // which wraps to 0.
    const Case cases[] = {{512, 511, 0}, {0, 512, 0}, {512, 512, 512}, {511, 511, 262143}};
    for (const Case& c : cases) {
        Buffers buf;
        drawTexturedLine(texturedEnd(10, 10, 0, c.u, c.v), texturedEnd(14, 12, 0, c.u, c.v),
                         map.data(), buf.target());
        EXPECT_EQ(buf.pixel(10, 10), map[c.texel]) << c.u << "," << c.v;
    }
}

// Random lines, most with an endpoint anywhere in the 16-bit range, the rest inside or
// just around the frame, drawn over each other; the result must match the model and
// nothing outside the buffers or the map may be touched.
class RasterLinesRandom : public ::testing::Test {
   protected:
    // The seed is fixed and each test gets a fresh fixture, so a failure repeats on the next run
    // of the same build.
    std::mt19937 rng{20240611};

    int16_t coordinate(int limit) {
        switch (rng() % 4) {
            case 0:
                return int16_t(rng());
            case 1:
                // Gives -2 to 2, or limit - 2 to limit + 2, so both sides of each frame edge come
                // up often. The cast to int comes before the subtraction, as the unsigned
                // remainder would wrap below 0.
                return int16_t(int(rng() % 5) - 2 + (rng() % 2 ? limit : 0));  // edges
            default:
                // Gives -2 to limit + 1: mostly inside the frame, with a few just past it.
                return int16_t(int(rng() % (limit + 4)) - 2);
        }
    }
    // Half the depths are drawn from 0 to 63, so that lines often lie close together in depth.
    int16_t depth() { return rng() % 2 ? int16_t(rng()) : int16_t(rng() % 64); }
};

TEST_F(RasterLinesRandom, GouraudMatchesTheModelAndStaysInside) {
    // All 4000 lines pile up in the same two buffers and are compared once at the end, so the
    // depth test runs against whatever earlier lines left.
    Buffers drawn, model;
    for (int k = 0; k < 4000; ++k) {
        auto end = [&] {
            // The order in which these arguments take numbers from rng is up to the compiler, so
            // builds may draw different lines; the drawer and the model still share the same a and
            // b.
            return gouraudEnd(coordinate(kFrameWidth), coordinate(kFrameHeight), depth(),
                              rng() % 256, rng() % 256, rng() % 256);
        };
        GouraudLineEnd a = end(), b = end();
        drawGouraudLine(a, b, drawn.target());
        modelGouraud(a, b, model);
    }
    // Checked apart from the comparison below so that a stray write is reported as such and not
    // just as a mismatch.
    EXPECT_TRUE(drawn.guardsIntact());
    EXPECT_TRUE(drawn == model);
    EXPECT_GT(drawn.drawn().size(), 10000u);  // the mix reaches the frame often
}

TEST_F(RasterLinesRandom, TexturedMatchesTheModelAndStaysInside) {
    std::vector<uint32_t> map = numberedMap();
    Buffers drawn, model;
    for (int k = 0; k < 4000; ++k) {
        auto end = [&] {
            // The texture coordinates use the full 16 bits, far beyond 512, so most texel indices
            // have to wrap.
            return texturedEnd(coordinate(kFrameWidth), coordinate(kFrameHeight), depth(),
                               uint16_t(rng()), uint16_t(rng()));
        };
        TexturedLineEnd a = end(), b = end();
        drawTexturedLine(a, b, map.data(), drawn.target());
        modelTextured(a, b, map.data(), model);
    }
    EXPECT_TRUE(drawn.guardsIntact());
    EXPECT_TRUE(drawn == model);
    // Without this, the comparison would also pass if both frames had stayed empty.
    EXPECT_GT(drawn.drawn().size(), 10000u);
}

}  // namespace

// The depth-tested lines divide every attribute difference by the pixel count; for every
// count a line in the frame can have, and for the largest differences its endpoints can
// carry, each pixel must get exactly the value of the truncating division.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/lines.h"

namespace {

constexpr int32_t kClearDepth = int32_t(kDepthClear16_16);

struct Frame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kFramePixels, 0);
    std::vector<int32_t> depth = std::vector<int32_t>(kFramePixels, kClearDepth);
    RenderTarget target() { return {pixels.data(), depth.data()}; }
    // Whether every pixel at `offsets` was drawn; they are cleared again, so that a frame
    // that is all clear at the end of a test has had no other pixel drawn.
    bool takeDrawn(const std::vector<int>& offsets) {
        bool all = true;
        for (int i : offsets) {
            all = all && depth[i] != kClearDepth;
            depth[i] = kClearDepth;
            pixels[i] = 0;
        }
        return all;
    }
    bool allClear() const {
        return std::all_of(depth.begin(), depth.end(), [](int32_t d) { return d == kClearDepth; });
    }
};

int32_t at24_8(int32_t from, int32_t to, int32_t i, int32_t n) {
    return from * 256 + i * ((to - from) * 256 / n);
}

}  // namespace

TEST(RasterLineSteps, EveryCountWithTheWidestDifferences) {
    std::vector<uint32_t> map(kMapTexels);
    for (uint32_t i = 0; i < map.size(); ++i) map[i] = i;
    struct Ends {
        int16_t z0, z1;
        uint16_t u0, u1;
    };
    // Depths across the whole 16-bit range in both directions, coordinates likewise.
    const Ends ends[] = {{32767, -32768, 0, 65535}, {-32768, 32767, 65535, 0}, {5, -7, 3, 1}};
    Frame g, t;
    for (const Ends& e : ends) {
        for (int n = 1; n < kFrameWidth; ++n) {
            const int16_t y = int16_t(n % kFrameHeight);
            const int row = y * kFrameWidth;
            drawGouraudLine({0, y, e.z0, 0, 255, 17}, {int16_t(n), y, e.z1, 255, 0, 200},
                            g.target());
            drawTexturedLine({0, y, e.z0, e.u0, e.u1}, {int16_t(n), y, e.z1, e.u1, e.u0},
                             map.data(), t.target());
            for (int i = 0; i < n; ++i) {
                const int32_t z = at24_8(e.z0, e.z1, i, n);
                ASSERT_EQ(g.depth[row + i], z) << n << " " << i;
                const uint32_t r = uint32_t(at24_8(0, 255, i, n)) >> 8;
                const uint32_t gr = uint32_t(at24_8(255, 0, i, n)) >> 8;
                const uint32_t b = uint32_t(at24_8(17, 200, i, n)) >> 8;
                ASSERT_EQ(g.pixels[row + i], r << 16 | gr << 8 | b) << n << " " << i;
                const uint32_t u = uint32_t(at24_8(e.u0, e.u1, i, n)) >> 8;
                const uint32_t v = uint32_t(at24_8(e.u1, e.u0, i, n)) >> 8;
                ASSERT_EQ(t.depth[row + i], z) << n << " " << i;
                ASSERT_EQ(t.pixels[row + i], map[(v * 512 + u) % kMapTexels]) << n << " " << i;
            }
            std::fill_n(g.depth.begin() + row, kFrameWidth, kClearDepth);
            std::fill_n(t.depth.begin() + row, kFrameWidth, kClearDepth);
        }
    }
}

TEST(RasterLineSteps, MinorSlopesOfEveryCount) {
    // The steepest lines that still step by rows (a column difference of n - 1 over n rows)
    // and the shallowest that step by columns, both ways.
    Frame steep, shallow;
    for (int n = 2; n < kFrameHeight; ++n) {
        for (int sign : {-1, 1}) {
            const int x0 = sign > 0 ? 0 : kFrameWidth - 1;
            const int y0 = sign > 0 ? 0 : kFrameHeight - 1;
            drawGouraudLine({int16_t(x0), 0, 0, 0, 0, 0},
                            {int16_t(x0 + sign * (n - 1)), int16_t(n), 0, 0, 0, 0}, steep.target());
            drawGouraudLine({0, int16_t(y0), 0, 0, 0, 0},
                            {int16_t(n), int16_t(y0 + sign * (n - 1)), 0, 0, 0, 0},
                            shallow.target());
            const int32_t slope = sign * (n - 1) * 256 / n;
            std::vector<int> expectSteep, expectShallow;
            for (int i = 0; i < n; ++i) {
                expectSteep.push_back(i * kFrameWidth + ((x0 * 256 + i * slope) >> 8));
                expectShallow.push_back(((y0 * 256 + i * slope) >> 8) * kFrameWidth + i);
            }
            ASSERT_TRUE(steep.takeDrawn(expectSteep)) << n << " " << sign;
            ASSERT_TRUE(shallow.takeDrawn(expectShallow)) << n << " " << sign;
        }
    }
    // Nothing beyond the expected pixels.
    EXPECT_TRUE(steep.allClear());
    EXPECT_TRUE(shallow.allClear());
}

namespace {

// The offsets of the plain line from its definition: 16.16 columns from the top endpoint,
// the step divided by the row count, one run per row from where the line enters it to
// where it leaves it.
std::vector<int> modelPlainLine(int x1, int y1, int x2, int y2) {
    std::vector<int> offsets;
    auto run = [&](int64_t a, int64_t b, int y) {
        const int64_t lo = std::min(a, b), hi = std::max(a, b);
        for (int64_t x = lo; x < std::max(hi, lo + 1); ++x)
            offsets.push_back(int(y * kFrameWidth + x));
    };
    if (y1 == y2) {
        run(x1, x2, y1);
        return offsets;
    }
    if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
    const int64_t rows = y2 - y1 + 1;
    const int64_t step = (int64_t(x2) - x1) * 65536 / rows;
    int64_t p = int64_t(x1) * 65536 + 0x7FFF;
    for (int y = y1; y <= y2; ++y, p += step) run(p >> 16, (p + step) >> 16, y);
    return offsets;
}

}  // namespace

TEST(RasterLineSteps, PlainLineStepOfEveryRowCount) {
    std::vector<uint32_t> drawn(kFramePixels, 0);
    const LineTarget target{drawn.data(), kFrameWidth};
    for (int rows = 2; rows <= kFrameHeight; ++rows) {
        const int y2 = rows - 1;
        // The widest columns both ways, and slopes just around one, two, four and eight
        // columns per row, where the longest run of a row grows by one.
        for (int x2 : {kFrameWidth - 1, rows - 1, rows - 2, rows, 1, rows + 1, 2 * rows - 1,
                       2 * rows, 4 * rows - 1, 4 * rows, 8 * rows - 1, 8 * rows}) {
            if (x2 < 0 || x2 >= kFrameWidth) continue;
            for (bool mirrored : {false, true}) {
                const int xa = mirrored ? kFrameWidth - 1 : 0;
                const int xb = mirrored ? kFrameWidth - 1 - x2 : x2;
                drawPlainLine(xa, 0, xb, y2, target);
                // Each expected pixel is checked and cleared; what is left at the end was
                // drawn where it should not have been.
                for (int i : modelPlainLine(xa, 0, xb, y2)) {
                    ASSERT_EQ(drawn[i], kPlainLineColour) << rows << " rows to column " << xb;
                    drawn[i] = 0;
                }
            }
        }
    }
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](uint32_t p) { return p == 0; }));
}

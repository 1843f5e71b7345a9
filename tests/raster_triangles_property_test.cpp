// Random faces anywhere in 16-bit screen space, overflow markers included, into guarded
// buffers and maps: nothing is written outside the buffers or read outside a map (the
// guards are poisoned under AddressSanitizer), and every drawn pixel is one the drawer
// can make.
#include <gtest/gtest.h>

#include <random>

#include "raster/triangles.h"
#include "tests/raster_test_support.h"

namespace {

using raster_test::TestMap;
using raster_test::TestTarget;

constexpr int kFaces = 1500;

class RandomFaces {
   public:
    int32_t in(int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
    }

    // A third of the corners anywhere in 16 bits, a third near the screen, a third at
    // the edges of the 16-bit range.
    ScreenPoint point() {
        switch (in(0, 2)) {
            case 0:
                return raster_test::at(in(-32768, 32767), in(-32768, 32767));
            case 1:
                return raster_test::at(in(-1500, 2700), in(-1000, 1700));
            default: {
                static constexpr int kEdges[] = {-32768, -32767, -1, 0, 1199, 1200, 32767};
                return raster_test::at(kEdges[in(0, 6)], kEdges[in(0, 6)]);
            }
        }
    }
    int16_t depth() { return int16_t(in(-32768, 32767)); }
    uint16_t channel() { return uint16_t(in(0, 255)); }
    uint16_t coordinate() { return uint16_t(in(0, 9) == 0 ? in(0, 65535) : in(0, 520)); }

   private:
    std::mt19937 rng_{77};
};

// Draws kFaces faces with `drawOne(random, target)` and checks the guards, and that every
// pixel that changed passes `valid`.
template <typename Draw, typename Valid>
void expectContained(uint32_t clearDepth, Draw drawOne, Valid valid) {
    RandomFaces random;
    TestTarget t{0, clearDepth};
    for (int n = 0; n < kFaces; ++n) drawOne(random, t.target());
    EXPECT_TRUE(t.guardsIntact());
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            uint32_t p = t.pixel(x, y);
            if (p == 0) continue;
            ASSERT_TRUE(valid(p)) << std::hex << p << " at " << std::dec << x << ", " << y;
        }
    }
}

TEST(RasterTriangleProperties, FlatFacesStayInsideTheBuffers) {
    expectContained(
        kDepthClear16_16,
        [](RandomFaces& r, RenderTarget t) {
            FlatVertex v[3];
            for (FlatVertex& c : v) c = {r.point(), r.depth()};
            drawFlatTriangle(v, 0x00424242, t);
        },
        [](uint32_t p) { return p == 0xFF424242u; });
}

TEST(RasterTriangleProperties, FlatFloatDepthFacesStayInsideTheBuffers) {
    expectContained(
        kDepthClearFloat,
        [](RandomFaces& r, RenderTarget t) {
            FlatFloatVertex v[3];
            for (FlatFloatVertex& c : v) c = {r.point(), float(r.depth()) * 0.37f};
            drawFlatTriangleFloatDepth(v, 0x00424242, t);
        },
        [](uint32_t p) { return p == 0xFF424242u; });
}

TEST(RasterTriangleProperties, GouraudFacesStayInsideTheBuffers) {
    expectContained(
        kDepthClear16_16,
        [](RandomFaces& r, RenderTarget t) {
            GouraudVertex v[3];
            for (GouraudVertex& c : v) {
                c = {r.point(), r.depth(), r.channel(), r.channel(), r.channel()};
            }
            drawGouraudTriangle(v, t);
        },
        [](uint32_t p) { return p >> 24 == 0xFF; });
}

TEST(RasterTriangleProperties, TexturedFacesStayInsideTheBuffersAndTheMap) {
    TestMap map;
    // Texels carry a zero top byte, so a drawn pixel that is not one shows at once.
    for (int v = 0; v < kMapSize; ++v) {
        for (int u = 0; u < kMapSize; ++u) map.at(u, v) = 0x00FFFFFFu & (map.at(u, v) | 1);
    }
    expectContained(
        kDepthClear16_16,
        [&map](RandomFaces& r, RenderTarget t) {
            TexturedVertex v[3];
            for (TexturedVertex& c : v) c = {r.point(), r.depth(), r.coordinate(), r.coordinate()};
            drawTexturedTriangle(v, map.data(), t);
        },
        [](uint32_t p) { return p >> 24 == 0; });
    EXPECT_TRUE(map.guardsIntact());
}

}  // namespace

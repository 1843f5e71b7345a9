// Each triangle drawer against its row-by-row twin (every row walked, each drawn by the
// scalar span) on random faces drawn one over another: small ones as a dense mesh makes,
// large ones, ones across every border of the frame, and ones anywhere in 16-bit screen
// space. Both buffers must agree everywhere, and nothing outside them may change.
#include <gtest/gtest.h>

#include <random>

#include "raster/spans.h"
#include "raster/triangles.h"
#include "tests/raster_test_support.h"

namespace {

using raster_test::TestMap;
using raster_test::TestTarget;

class RandomFaces {
   public:
    int32_t in(int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
    }

    // Three corners: a small face near or across the frame (most), a large one, or one
    // with corners anywhere in 16 bits or at its ends.
    void corners(ScreenPoint p[3]) {
        int kind = in(0, 19);
        if (kind < 14) {
            int32_t x = in(-60, kFrameWidth + 60), y = in(-60, kFrameHeight + 60);
            for (int k = 0; k < 3; ++k) p[k] = raster_test::at(x + in(-40, 40), y + in(-40, 40));
        } else if (kind < 18) {
            for (int k = 0; k < 3; ++k) p[k] = raster_test::at(in(-900, 2100), in(-700, 1400));
        } else {
            static constexpr int kEdges[] = {-32768, -32767, -1, 0, 674, 675, 1199, 1200, 32767};
            for (int k = 0; k < 3; ++k) {
                p[k] = in(0, 1) ? raster_test::at(in(-32768, 32767), in(-32768, 32767))
                                : raster_test::at(kEdges[in(0, 8)], kEdges[in(0, 8)]);
            }
        }
    }
    // Depths mostly in a narrow band so that faces overlap and fight, sometimes anywhere.
    int16_t depth() { return int16_t(in(0, 9) ? in(900, 1100) : in(-32768, 32767)); }
    uint16_t channel() { return uint16_t(in(0, 19) ? in(0, 255) : in(0, 65535)); }
    uint16_t coordinate() { return uint16_t(in(0, 19) ? in(0, 511) : in(0, 530)); }
    float floatDepth() {
        return std::uniform_real_distribution<float>(in(0, 9) ? 900.0f : -40000.0f,
                                                     in(0, 9) ? 1100.0f : 40000.0f)(rng_);
    }

   private:
    std::mt19937 rng_{4242};
};

constexpr int kFaces = 3000;

// Draws kFaces random faces with `draw(random, fast, twin)` into two targets cleared
// alike, then compares them.
template <typename Draw>
void expectTwinsAgree(uint32_t clearDepth, Draw draw) {
    RandomFaces random;
    TestTarget fast{0, clearDepth}, twin{0, clearDepth};
    for (int n = 0; n < kFaces; ++n) draw(random, fast.target(), twin.target());
    EXPECT_TRUE(raster_test::sameBuffers(fast, twin));
    EXPECT_TRUE(fast.guardsIntact());
    EXPECT_TRUE(twin.guardsIntact());
}

TEST(RasterTriangleTwins, Gouraud) {
    expectTwinsAgree(kDepthClear16_16, [](RandomFaces& r, RenderTarget fast, RenderTarget twin) {
        ScreenPoint p[3];
        r.corners(p);
        GouraudVertex v[3];
        for (int k = 0; k < 3; ++k) v[k] = {p[k], r.depth(), r.channel(), r.channel(), r.channel()};
        drawGouraudTriangle(v, fast);
        drawGouraudTriangleScalar(v, twin);
    });
}

TEST(RasterTriangleTwins, Textured) {
    TestMap map;
    expectTwinsAgree(kDepthClear16_16,
                     [&map](RandomFaces& r, RenderTarget fast, RenderTarget twin) {
                         ScreenPoint p[3];
                         r.corners(p);
                         TexturedVertex v[3];
                         for (int k = 0; k < 3; ++k)
                             v[k] = {p[k], r.depth(), r.coordinate(), r.coordinate()};
                         drawTexturedTriangle(v, map.data(), fast);
                         drawTexturedTriangleScalar(v, map.data(), twin);
                     });
    EXPECT_TRUE(map.guardsIntact());
}

TEST(RasterTriangleTwins, Flat) {
    expectTwinsAgree(kDepthClear16_16, [](RandomFaces& r, RenderTarget fast, RenderTarget twin) {
        ScreenPoint p[3];
        r.corners(p);
        FlatVertex v[3];
        for (int k = 0; k < 3; ++k) v[k] = {p[k], r.depth()};
        uint32_t colour = uint32_t(r.in(0, 0xFFFFFF));
        drawFlatTriangle(v, colour, fast);
        drawFlatTriangleScalar(v, colour, twin);
    });
}

TEST(RasterTriangleTwins, FlatFloatDepth) {
    expectTwinsAgree(kDepthClearFloat, [](RandomFaces& r, RenderTarget fast, RenderTarget twin) {
        ScreenPoint p[3];
        r.corners(p);
        FlatFloatVertex v[3];
        for (int k = 0; k < 3; ++k) v[k] = {p[k], r.floatDepth()};
        uint32_t colour = uint32_t(r.in(0, 0xFFFFFF));
        drawFlatTriangleFloatDepth(v, colour, fast);
        drawFlatTriangleFloatDepthScalar(v, colour, twin);
    });
}

}  // namespace

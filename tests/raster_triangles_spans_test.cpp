// Each 4-wide span against its pixel-by-pixel twin on random spans: widths 0 to 1300,
// clipped and not, over random depth rows, then redrawn at the same depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "raster/spans.h"
#include "tests/raster_test_support.h"

namespace {

using raster_test::TestMap;
using raster_test::TestTarget;

constexpr int kTrials = 4000;

class Random {
   public:
    int32_t in(int64_t lo, int64_t hi) {
        return int32_t(std::uniform_int_distribution<int64_t>(lo, hi)(rng_));
    }
    bool chance(int percent) { return in(0, 99) < percent; }
    uint32_t bits() { return uint32_t(rng_()); }
    // Mostly in [lo, hi], sometimes any 32-bit value.
    int32_t value(int32_t lo, int32_t hi) { return chance(90) ? in(lo, hi) : int32_t(bits()); }
    float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

   private:
    std::mt19937 rng_{20240611};
};

// Where a random span lies: mostly on a row inside the buffer, with ends in either order
// anywhere from left of column 0 to right of 1200, occasionally at the far ends of what
// a 24.8 column can hold.
struct Shape {
    int32_t y, xa, xb;
};
Shape randomShape(Random& r) {
    constexpr int32_t kFarColumn = (1 << 23) - 1;
    int32_t y = r.chance(95) ? r.in(0, kFrameHeight - 1) : r.in(-3, kFrameHeight + 2);
    int32_t xa = r.in(-400, 1300);
    int32_t xb = xa + r.in(0, 1300);
    if (r.chance(3)) xa = -kFarColumn - 1;
    if (r.chance(3)) xb = kFarColumn;
    if (r.chance(50)) std::swap(xa, xb);
    return {y, xa, xb};
}

bool onScreen(int32_t y) {
    return y >= 0 && y < kFrameHeight;
}

// Gives row y of both targets the same random pixels and depths; `depth()` draws one
// depth word.
template <typename Depth>
void fillRow(Random& r, int32_t y, TestTarget& wide, TestTarget& plain, Depth depth) {
    if (!onScreen(y)) return;
    for (int x = 0; x < kFrameWidth; ++x) {
        wide.pixelRow(y)[x] = plain.pixelRow(y)[x] = r.bits();
        wide.depthRow(y)[x] = plain.depthRow(y)[x] = depth();
    }
}

// Integer depths spread over the span's own range and a little beyond, so that about
// half the pixels pass.
auto depthsAround(Random& r, int32_t za, int32_t zb) {
    int64_t lo = std::min(za, zb), hi = std::max(za, zb);
    int64_t margin = (hi - lo) / 8 + 256;
    lo = std::max<int64_t>(lo - margin, std::numeric_limits<int32_t>::min());
    hi = std::min<int64_t>(hi + margin, std::numeric_limits<int32_t>::max());
    return [&r, lo, hi] { return r.in(lo, hi); };
}

// Runs `trial(random, wide, plain)` kTrials times; each draws one random span with the
// 4-wide span into `wide` and its twin into `plain` and returns the row. Rows are
// compared as they are drawn, whole buffers at the end.
template <typename Trial>
void expectTwinsAgree(Trial trial) {
    Random r;
    TestTarget wide, plain;
    for (int n = 0; n < kTrials; ++n) {
        int32_t y = trial(r, wide, plain);
        if (!onScreen(y)) continue;
        for (int x = 0; x < kFrameWidth; ++x) {
            ASSERT_EQ(wide.pixelRow(y)[x], plain.pixelRow(y)[x]) << "trial " << n << " x " << x;
            ASSERT_EQ(wide.depthRow(y)[x], plain.depthRow(y)[x]) << "trial " << n << " x " << x;
        }
    }
    EXPECT_TRUE(raster_test::sameBuffers(wide, plain));
    EXPECT_TRUE(wide.guardsIntact());
    EXPECT_TRUE(plain.guardsIntact());
}

// An attribute that falls by one unit over 300 pixels steps by -1/300 of it, which
// truncates to 0: the whole span keeps the left end's value.
TEST(RasterSpans, FallingStepsTruncateTowardZero) {
    TestMap map;
    TestTarget t;
    gouraudSpan(0, {0, 5000, 1, 0, 0}, {300, 5000, 0, 0, 0}, t.target());
    texturedSpan(1, {0, 10 * 256, 0, 5000}, {300, 10 * 256 - 256, 0, 5000}, map.data(), t.target());
    flatSpan(2, {0, 1000 << 16}, {300, (1000 << 16) - 300 + 1}, 0, t.target());
    for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(t.pixel(x, 0), 0xFF010000u) << x;
        ASSERT_EQ(t.pixel(x, 1), map.at(10, 0)) << x;
        ASSERT_EQ(t.depth(x, 2), 1000 << 16) << x;
    }
}

TEST(RasterSpans, GouraudMatchesItsScalarTwin) {
    expectTwinsAgree([](Random& r, TestTarget& wide, TestTarget& plain) {
        Shape s = randomShape(r);
        auto channel = [&r] { return r.chance(90) ? r.in(0, 255) : r.value(-300, 70000); };
        int32_t za = r.value(-(1 << 23), 1 << 23), zb = r.value(-(1 << 23), 1 << 23);
        fillRow(r, s.y, wide, plain, depthsAround(r, za, zb));
        for (int pass = 0; pass < 2; ++pass) {
            GouraudEnd a{s.xa, za, channel(), channel(), channel()};
            GouraudEnd b{s.xb, zb, channel(), channel(), channel()};
            gouraudSpan(s.y, a, b, wide.target());
            gouraudSpanScalar(s.y, a, b, plain.target());
        }
        return s.y;
    });
}

TEST(RasterSpans, TexturedMatchesItsScalarTwin) {
    TestMap map;
    expectTwinsAgree([&map](Random& r, TestTarget& wide, TestTarget& plain) {
        Shape s = randomShape(r);
        auto coordinate = [&r] { return r.value(0, 511 * 256 + 255); };
        int32_t za = r.value(-(1 << 23), 1 << 23), zb = r.value(-(1 << 23), 1 << 23);
        fillRow(r, s.y, wide, plain, depthsAround(r, za, zb));
        for (int pass = 0; pass < 2; ++pass) {
            TexturedEnd a{s.xa, coordinate(), coordinate(), za};
            TexturedEnd b{s.xb, coordinate(), coordinate(), zb};
            texturedSpan(s.y, a, b, map.data(), wide.target());
            texturedSpanScalar(s.y, a, b, map.data(), plain.target());
        }
        return s.y;
    });
    EXPECT_TRUE(map.guardsIntact());
}

TEST(RasterSpans, FlatMatchesItsScalarTwin) {
    expectTwinsAgree([](Random& r, TestTarget& wide, TestTarget& plain) {
        Shape s = randomShape(r);
        int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        FlatEnd a{s.xa, r.value(lo, hi)}, b{s.xb, r.value(-(1 << 28), 1 << 28)};
        fillRow(r, s.y, wide, plain, depthsAround(r, a.z16_16, b.z16_16));
        for (int pass = 0; pass < 2; ++pass) {
            uint32_t colour = r.bits();
            flatSpan(s.y, a, b, colour, wide.target());
            flatSpanScalar(s.y, a, b, colour, plain.target());
        }
        return s.y;
    });
}

TEST(RasterSpans, FlatFloatDepthMatchesItsScalarTwin) {
    const float oddDepths[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               -0.0f,
                               0.0f,
                               std::numeric_limits<float>::denorm_min(),
                               std::bit_cast<float>(kDepthClearFloat),
                               -1e30f,
                               1e30f};
    expectTwinsAgree([&oddDepths](Random& r, TestTarget& wide, TestTarget& plain) {
        Shape s = randomShape(r);
        auto depth = [&] {
            return r.chance(95) ? r.real(-100.0f, 9000.0f) : oddDepths[r.in(0, 8)];
        };
        FlatFloatEnd a{s.xa, depth()}, b{s.xb, depth()};
        float lo = std::min(a.z, b.z) - 10.0f, hi = std::max(a.z, b.z) + 10.0f;
        bool ordinary = std::isfinite(lo) && std::isfinite(hi) && hi - lo < 1e6f;
        fillRow(r, s.y, wide, plain, [&] {
            return std::bit_cast<int32_t>(ordinary ? r.real(lo, hi) : r.real(-100.0f, 9000.0f));
        });
        for (int pass = 0; pass < 2; ++pass) {
            uint32_t colour = r.bits();
            flatSpanFloatDepth(s.y, a, b, colour, wide.target());
            flatSpanFloatDepthScalar(s.y, a, b, colour, plain.target());
        }
        return s.y;
    });
}

}  // namespace

// Faces from extreme zoom: positions anywhere in int16 (-32768 included), any depth, any
// coordinate. Whatever such a face draws, it must write nothing outside the two buffers and
// read nothing outside its maps; the sanitizer build also checks that no step overflows.
#include <gtest/gtest.h>

#include <random>

#include "tests/raster_mapped_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define MAPPED_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MAPPED_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
// Both arguments are still evaluated and discarded, but no memory is poisoned in this build, so
// the fill pattern alone reveals a stray write.
#define MAPPED_POISON(p, n) ((void)(p), (void)(n))
#define MAPPED_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

using namespace mapped_test;

namespace {

// Both buffers with a guard band on each side, filled with a pattern and, under the address
// sanitizer, poisoned so that even a read there is reported.
template <typename T>
class Guarded {
   public:
    static constexpr int kGuard = 8192;
    static constexpr T kPattern = T(0x5A5A5A5A);

    // One allocation holds guard, frame and guard and never changes size, so the poisoned
    // addresses and the pointers from frame() stay valid as long as the object lives.
    Guarded() : store_(kFramePixels + 2 * kGuard, kPattern) { poison(); }
    // The body runs before store_ is destroyed, so the bands are accessible again when the memory
    // goes back to the allocator.
    ~Guarded() { unpoison(); }
    T* frame() { return store_.data() + kGuard; }
    bool guardsIntact() {
        // The check reads the bands itself, so the poison has to be lifted first and restored
        // before returning; otherwise the sanitizer would report the loop below.
        unpoison();
        bool intact = true;
        for (int i = 0; i < kGuard; ++i) {
            intact &= store_[i] == kPattern && store_[kGuard + kFramePixels + i] == kPattern;
        }
        poison();
        return intact;
    }

   private:
    void poison() {
        MAPPED_POISON(store_.data(), kGuard * sizeof(T));
        MAPPED_POISON(store_.data() + kGuard + kFramePixels, kGuard * sizeof(T));
    }
    void unpoison() {
        MAPPED_UNPOISON(store_.data(), kGuard * sizeof(T));
        MAPPED_UNPOISON(store_.data() + kGuard + kFramePixels, kGuard * sizeof(T));
    }
    std::vector<T> store_;
};

struct GuardedFrame {
    Guarded<uint32_t> pixels;
    Guarded<int32_t> depth;

    RenderTarget target() { return {pixels.frame(), depth.frame()}; }
    void randomiseDepth(std::mt19937& rng) {
        // The signed shift leaves -2^23 .. 2^23 - 1, the range of a 16-bit depth in 24.8: -32768 *
        // 256 is -8388608.
        for (int i = 0; i < kFramePixels; ++i) depth.frame()[i] = int32_t(rng()) >> 8;
    }
};

int16_t extremeCoordinate(std::mt19937& rng, int kind) {
    // With only twelve values, about one face in four has two corners on the same row. The
    // outermost two are 65535 apart, a difference that does not fit in 16 signed bits.
    static constexpr int16_t kEdgeValues[] = {-32768, -32767, -20000, -1,   0,     1,
                                              674,    675,    1199,   1200, 20000, 32767};
    switch (kind) {
        case 0:
            return int16_t(rng());
        case 1:
            return int16_t(std::uniform_int_distribution<int>(-1500, 2700)(rng));
        default:
            return kEdgeValues[rng() % std::size(kEdgeValues)];
    }
}

class MappedExtremeTest : public ::testing::TestWithParam<Drawer> {};

// GoogleTest appends this to the test name in place of an index, so the names in kDrawers must be
// unique and free of spaces and punctuation.
std::string drawerName(const ::testing::TestParamInfo<Drawer>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(RasterMapped, MappedExtremeTest, ::testing::ValuesIn(kDrawers),
                         drawerName);

TEST_P(MappedExtremeTest, RandomFacesStayInsideBuffersAndMaps) {
    Maps maps;
    maps.randomise(31);
    GuardedFrame frame;
    std::mt19937 rng(32);
    for (int face = 0; face < 2000; ++face) {
        // Face 0 needs this too, or the first faces would be tested against the guard pattern as
        // depth. Between refills, faces draw over what earlier ones left.
        if (face % 500 == 0) frame.randomiseDepth(rng);
        // All three corners share a kind, so the faces take turns between any position, positions
        // around the frame and the listed edge values.
        int kind = face % 3;
        Corner c[3];
        for (Corner& corner : c) {
            corner = {extremeCoordinate(rng, kind), extremeCoordinate(rng, kind), int16_t(rng()),
                      uint16_t(rng()), uint16_t(rng())};
        }
        GetParam().draw(c, maps, frame.target());
    }
    // Checked once after all the faces, so a failure here does not say which face wrote; under the
    // address sanitizer the report comes at the access itself.
    EXPECT_TRUE(frame.pixels.guardsIntact());
    EXPECT_TRUE(frame.depth.guardsIntact());
}

// The spans on their own take any 32-bit attribute values, with columns as far out as a 24.8
// position reaches.
TEST(RasterMappedExtremeSpans, AnyAttributeValuesStayInsideBuffersAndMaps) {
    Maps maps;
    maps.randomise(33);
    GuardedFrame frame;
    std::mt19937 rng(35);
    frame.randomiseDepth(rng);
    // A 32-bit 24.8 value reaches 2^31 / 256 = 2^23 whole columns either way.
    auto column = [&]() { return std::uniform_int_distribution<int>(-(1 << 23), 1 << 23)(rng); };
    auto nearColumn = [&]() { return std::uniform_int_distribution<int>(-2000, 3200)(rng); };
    for (int trial = 0; trial < 4000; ++trial) {
        // Includes two rows above and two below the frame, which the spans have to reject on their
        // own because no triangle walk has clipped them.
        int y = std::uniform_int_distribution<int>(-2, kFrameHeight + 1)(rng);
        // Odd trials use far columns, even ones near columns. The ends are drawn independently, so
        // the first may lie right of the second.
        int xa = trial % 2 ? column() : nearColumn(), xb = trial % 2 ? column() : nearColumn();
        int32_t v[2][7];
        for (auto& end : v) {
            // Seven values suit the widest span end; the others take the first five or six. Two
            // ends can differ by up to 2^32 - 1, more than 32 signed bits hold.
            for (int32_t& value : end) value = int32_t(rng());
        }
        RenderTarget t = frame.target();
        gouraudTexturedSpan(y, {xa, v[0][0], v[0][1], v[0][2], v[0][3], v[0][4], v[0][5]},
                            {xb, v[1][0], v[1][1], v[1][2], v[1][3], v[1][4], v[1][5]},
                            maps.texture.data(), t);
        MapSpanEnd a{xa, v[0][0], v[0][1], v[0][2], v[0][3], v[0][4]};
        MapSpanEnd b{xb, v[1][0], v[1][1], v[1][2], v[1][3], v[1][4]};
        doubleTextureSpan(y, a, b, maps.highlight.data(), maps.texture.data(), t);
        doubleTextureSpanScalar(y, a, b, maps.highlight.data(), maps.texture.data(), t);
        bumpSpan(y, a, b, maps.highlight.data(), maps.heights.data(), t);
        bumpTextureSpan(y, {xa, v[0][0], v[0][1], v[0][2], v[0][3], v[0][4], v[0][5], v[0][6]},
                        {xb, v[1][0], v[1][1], v[1][2], v[1][3], v[1][4], v[1][5], v[1][6]},
                        maps.highlight.data(), maps.heights.data(), maps.texture.data(), t);
    }
    EXPECT_TRUE(frame.pixels.guardsIntact());
    EXPECT_TRUE(frame.depth.guardsIntact());
}

}  // namespace

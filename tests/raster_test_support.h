// Buffers for drawer tests: the frame's two buffers and the 512 x 512 maps, each on the
// heap between two guard zones. The guards hold a pattern that `guardsIntact` checks, and
// under AddressSanitizer they are poisoned as well, so any read or write there stops the
// test at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/raster.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RASTER_TEST_POISON(p, bytes) ASAN_POISON_MEMORY_REGION(p, bytes)
#define RASTER_TEST_UNPOISON(p, bytes) ASAN_UNPOISON_MEMORY_REGION(p, bytes)
#else
#define RASTER_TEST_POISON(p, bytes) ((void)(p), (void)(bytes))
#define RASTER_TEST_UNPOISON(p, bytes) ((void)(p), (void)(bytes))
#endif

namespace raster_test {

// `count` elements with `guard` elements of pattern on either side.
template <typename T>
class Guarded {
   public:
    static constexpr T kPattern = T(0x5A5A5A5A);

    explicit Guarded(size_t count, size_t guard = 4 * kFrameWidth)
        : count_(count), guard_(guard), storage_(count + 2 * guard, kPattern) {
        setGuardsPoisoned(true);
    }
    ~Guarded() { setGuardsPoisoned(false); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    T* data() { return storage_.data() + guard_; }
    const T* data() const { return storage_.data() + guard_; }
    size_t size() const { return count_; }

    bool guardsIntact() {
        setGuardsPoisoned(false);
        bool intact = true;
        for (size_t i = 0; i < guard_; ++i) {
            intact = intact && storage_[i] == kPattern && storage_[guard_ + count_ + i] == kPattern;
        }
        setGuardsPoisoned(true);
        return intact;
    }

   private:
    void setGuardsPoisoned(bool poisoned) {
        size_t bytes = guard_ * sizeof(T);
        T* below = storage_.data();
        T* above = storage_.data() + guard_ + count_;
        if (poisoned) {
            RASTER_TEST_POISON(below, bytes);
            RASTER_TEST_POISON(above, bytes);
        } else {
            RASTER_TEST_UNPOISON(below, bytes);
            RASTER_TEST_UNPOISON(above, bytes);
        }
    }

    size_t count_;
    size_t guard_;
    std::vector<T> storage_;
};

// A 1200 x 675 frame and depth buffer in guards.
class TestTarget {
   public:
    TestTarget(uint32_t pixel = 0, uint32_t depthBits = kDepthClear16_16) {
        clear(pixel, depthBits);
    }

    RenderTarget target() { return {pixels_.data(), depth_.data()}; }
    void clear(uint32_t pixel, uint32_t depthBits) {
        for (int i = 0; i < kFramePixels; ++i) {
            pixels_.data()[i] = pixel;
            depth_.data()[i] = int32_t(depthBits);
        }
    }
    uint32_t pixel(int x, int y) const { return pixels_.data()[y * kFrameWidth + x]; }
    int32_t depth(int x, int y) const { return depth_.data()[y * kFrameWidth + x]; }
    uint32_t* pixelRow(int y) { return pixels_.data() + y * kFrameWidth; }
    int32_t* depthRow(int y) { return depth_.data() + y * kFrameWidth; }
    bool guardsIntact() { return pixels_.guardsIntact() && depth_.guardsIntact(); }

   private:
    Guarded<uint32_t> pixels_{kFramePixels};
    Guarded<int32_t> depth_{kFramePixels};
};

// Both buffers of two targets hold the same values.
inline bool sameBuffers(const TestTarget& a, const TestTarget& b) {
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) || a.depth(x, y) != b.depth(x, y)) return false;
        }
    }
    return true;
}

// A 512 x 512 map in guards.
class TestMap {
   public:
    // Every texel distinct, top bytes varied: texel i is a multiplicative hash of i.
    TestMap() {
        for (int i = 0; i < kMapTexels; ++i) texels_.data()[i] = uint32_t(i) * 2654435761u + 1;
    }
    const uint32_t* data() const { return texels_.data(); }
    uint32_t& at(int u, int v) { return texels_.data()[v * kMapSize + u]; }
    uint32_t at(int u, int v) const { return texels_.data()[v * kMapSize + u]; }
    bool guardsIntact() { return texels_.guardsIntact(); }

   private:
    Guarded<uint32_t> texels_{kMapTexels, kMapSize * 4};
};

constexpr ScreenPoint at(int x, int y) {
    return packScreenPoint(int16_t(x), int16_t(y));
}

}  // namespace raster_test

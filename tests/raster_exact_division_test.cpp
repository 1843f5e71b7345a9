// Division by multiplying with a reciprocal just above 1/d, against integer division:
// every divisor an edge, a row or a line can have, numerators at and next to the multiples
// of the divisor, up to the 2^48 limit, and the lane forms on random lanes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/exact_division.h"

namespace {

using raster_detail::divideDifferenceLanes;
using raster_detail::divideLanes;
using raster_detail::divideTruncating;
using raster_detail::divisionReciprocal;

constexpr int64_t kLimit = int64_t(1) << 48;

// Numerators where a truncating quotient changes: around 0, around the first multiples,
// around the largest multiples within 32 bits and within the limit, both signs.
std::vector<int64_t> edgeNumerators(int64_t d) {
    std::vector<int64_t> n;
    for (int64_t k : {int64_t(1), int64_t(2), int64_t(3), (int64_t(1) << 31) / d,
                      ((int64_t(1) << 31) - 1) / d, (int64_t(1) << 32) / d, kLimit / d}) {
        for (int64_t off = -1; off <= 1; ++off) {
            int64_t v = k * d + off;
            if (v <= kLimit) n.push_back(v);
        }
    }
    for (int64_t v : {int64_t(0), int64_t(1), d - 1, int64_t(INT32_MAX), kLimit}) n.push_back(v);
    size_t count = n.size();
    for (size_t i = 0; i < count; ++i) n.push_back(-n[i]);
    return n;
}

void expectExact(int64_t d) {
    double reciprocal = divisionReciprocal(int32_t(d));
    for (int64_t n : edgeNumerators(d)) {
        ASSERT_EQ(divideTruncating(n, reciprocal), int32_t(n / d)) << n << " / " << d;
    }
}

TEST(RasterExactDivision, EveryDivisorUpTo70000) {
    // The table, the divisors past it, and every edge height (at most 65535 rows).
    for (int64_t d = 1; d <= 70000; ++d) expectExact(d);
}

TEST(RasterExactDivision, EveryRowWidthAtTheLargestDifferences) {
    // Columns lie within +-2^23, so a row is narrower than 2^24; its differences of two
    // 32-bit ends reach 2^32. The numerators just below and at the largest multiple of d
    // there are where a product rounded the wrong way would show first.
    for (int64_t d = 1; d < (int64_t(1) << 24); ++d) {
        const double reciprocal = divisionReciprocal(int32_t(d));
        const int64_t top = ((int64_t(1) << 32) / d) * d;
        for (int64_t n : {top, top - 1, -top, 1 - top}) {
            ASSERT_EQ(divideTruncating(n, reciprocal), int32_t(n / d)) << n << " / " << d;
        }
    }
}

TEST(RasterExactDivision, LargeDivisorsAndPowersOfTwo) {
    for (int shift = 0; shift <= 30; ++shift) {
        int64_t p = int64_t(1) << shift;
        expectExact(p);
        if (p > 1) expectExact(p - 1);
        if (p < (int64_t(1) << 30)) expectExact(p + 1);
    }
    expectExact(INT32_MAX);
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i) expectExact(1 + int64_t(rng() % INT32_MAX));
}

TEST(RasterExactDivision, RandomNumeratorsBelowTheLimit) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 200000; ++i) {
        int64_t d = 1 + int64_t(rng() % (i % 2 ? 4096 : (1u << 24)));
        int64_t n = int64_t(rng() % uint64_t(2 * kLimit + 1)) - kLimit;
        ASSERT_EQ(divideTruncating(n, divisionReciprocal(int32_t(d))), int32_t(n / d))
            << n << " / " << d;
    }
}

TEST(RasterExactDivision, FourLanesAtOnce) {
    std::mt19937 rng(3);
    for (int i = 0; i < 100000; ++i) {
        int32_t d = int32_t(1 + rng() % (i % 2 ? 2100 : 1u << 24));
        alignas(16) int32_t n[4], q[4];
        for (int32_t& v : n) {
            // Lanes next to multiples of d as often as anywhere in 32 bits.
            v = rng() % 2 ? int32_t(rng())
                          : int32_t(int64_t(int32_t(rng()) / d) * d - 1 + rng() % 3);
        }
        __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(n));
        _mm_store_si128(reinterpret_cast<__m128i*>(q), divideLanes(lanes, divisionReciprocal(d)));
        for (int k = 0; k < 4; ++k) ASSERT_EQ(q[k], n[k] / d) << n[k] << " / " << d;
    }
}

TEST(RasterExactDivision, DifferencesOfFourLanesTakenInFull) {
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) {
        int32_t d = int32_t(1 + rng() % (i % 2 ? 2100 : 1u << 24));
        alignas(16) int32_t left[4], right[4], q[4];
        for (int k = 0; k < 4; ++k) {
            left[k] = int32_t(rng());
            right[k] = k % 2 ? int32_t(rng()) : int32_t(uint32_t(left[k]) + rng() % 5000);
        }
        __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(left));
        __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(right));
        _mm_store_si128(reinterpret_cast<__m128i*>(q),
                        divideDifferenceLanes(a, b, divisionReciprocal(d)));
        for (int k = 0; k < 4; ++k) {
            int64_t quotient = (int64_t(right[k]) - left[k]) / d;
            // Beyond 32 bits the conversion gives its out-of-range value.
            int32_t expected = quotient == int32_t(quotient) ? int32_t(quotient) : INT32_MIN;
            ASSERT_EQ(q[k], expected) << right[k] << " - " << left[k] << " / " << d;
        }
    }
}

}  // namespace

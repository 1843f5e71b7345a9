// The one truncating division of the drawers (internal to raster/): a multiply by a
// reciprocal a little above 1/d instead of the integer divider, which is much slower, for
// the per-row steps of edges and the per-pixel steps of rows and lines. A face of a few
// pixels per row sets up a row about as often as it draws a pixel, so these divisions
// are a real part of a frame.
//
// Why it is exact. The reciprocal of d is taken four units in the last place above the
// rounded 1/d, so it lies between (1/d)(1 + 2^-52) and (1/d)(1 + 2^-49). For |n| <= 2^48
// the rounded product n * r then lies strictly beyond n/d (away from zero) but short of
// n/d + sign(n)/d, while the next integer beyond n/d is at least 1/d away: truncating the
// product gives exactly the truncated quotient n / d. tests/raster_exact_division_test.cpp
// checks every divisor an edge, a row or a line can have.
#pragma once

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstdint>

namespace raster_detail {

constexpr double reciprocalAbove(int32_t divisor) {
    return std::bit_cast<double>(std::bit_cast<uint64_t>(1.0 / divisor) + 4);
}

// The reciprocals of the divisors below this come from a table built at compile time:
// entry d holds reciprocalAbove(d). Row widths and edge heights are nearly always in it.
constexpr int32_t kReciprocalTableSize = 2048;

// The multiplier that the divisions below need for `divisor` >= 1.
inline double divisionReciprocal(int32_t divisor) {
    static constexpr std::array<double, kReciprocalTableSize> table = [] {
        std::array<double, kReciprocalTableSize> t{};
        for (int32_t d = 1; d < kReciprocalTableSize; ++d) t[d] = reciprocalAbove(d);
        return t;
    }();
    return divisor < kReciprocalTableSize ? table[divisor] : reciprocalAbove(divisor);
}

// n / d truncated toward zero and taken modulo 2^32, for |n| <= 2^48, from
// reciprocal = divisionReciprocal(d).
inline int32_t divideTruncating(int64_t n, double reciprocal) {
    return int32_t(int64_t(double(n) * reciprocal));
}

// Each lane divided by d, truncating toward zero, two lanes per double multiply.
inline __m128i divideLanes(__m128i n, double reciprocal) {
    __m128d r = _mm_set1_pd(reciprocal);
    __m128d low = _mm_mul_pd(_mm_cvtepi32_pd(n), r);
    __m128d high = _mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(n, n)), r);
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
}

// (right - left) / d per lane, the difference taken in full (33 bits, exact in a double).
// A quotient beyond 32 bits, which only d = 1 can give, comes out as 0x80000000.
inline __m128i divideDifferenceLanes(__m128i left, __m128i right, double reciprocal) {
    __m128d r = _mm_set1_pd(reciprocal);
    __m128i leftHigh = _mm_unpackhi_epi64(left, left), rightHigh = _mm_unpackhi_epi64(right, right);
    __m128d low = _mm_sub_pd(_mm_cvtepi32_pd(right), _mm_cvtepi32_pd(left));
    __m128d high = _mm_sub_pd(_mm_cvtepi32_pd(rightHigh), _mm_cvtepi32_pd(leftHigh));
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(low, r)),
                              _mm_cvttpd_epi32(_mm_mul_pd(high, r)));
}

}  // namespace raster_detail

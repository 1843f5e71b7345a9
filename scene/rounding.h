// Rounding computed values to the signed 16-bit numbers that screen points, depths, map
// coordinates and light-map positions are stored as.
#pragma once

#include <emmintrin.h>

#include <cstdint>

// What a 16-bit rounding gives when the value does not fit (or is not a number).
constexpr int16_t kShortOverflow = -32768;

// round(value) to nearest even as a signed 16-bit value; kShortOverflow when it does not
// fit. cvtsd2si rounds to nearest even in the default rounding mode and gives INT32_MIN
// for NaN and for anything beyond 32 bits, which the range test turns into -32768.
inline int16_t roundToShort(double value) {
    const int32_t rounded = _mm_cvtsd_si32(_mm_set_sd(value));
    if (rounded < -32768 || rounded > 32767) return kShortOverflow;
    return int16_t(rounded);
}

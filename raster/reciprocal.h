// The reciprocal estimate behind the mesh's scale and the bump drawers' row steps: the
// processor's rcpss, or the same bits from a table measured on one processor.
//
// rcpss gives about 12 correct bits, and which 12 is the processor maker's choice, so the
// frames of two makers differ by a few pixels. Built with QUINTARRA_RCP_TABLE, every
// estimate comes from kEstimateFractions instead, and the frames are those of the
// processor the table was measured on (an AMD EPYC) wherever they are drawn. The web page
// is always built that way: WebAssembly has no estimate and would divide exactly.
//
// The rule, as measured (every one of the 2^32 inputs; tests/raster_reciprocal_test.cpp
// checks it again wherever the processor agrees):
//   - the result depends only on the sign, the exponent and the top 12 bits of the
//     mantissa; its mantissa holds 12 bits, the rest zero;
//   - for 1 <= x < 2 the result lies in [0.5, 1): its fraction is the table's entry for the
//     input's top 12 mantissa bits, shifted up by 11;
//   - the exponent mirrors the input's (2^-k x gives 2^k times the result), and the sign
//     is kept;
//   - zero and subnormal inputs give infinity, infinity gives zero, a NaN comes back
//     quiet, and a result below the normal floats flushes to zero.
#pragma once

#include <xmmintrin.h>

#include <bit>
#include <cstdint>

constexpr int kEstimateTableBits = 12;
constexpr int kEstimateTableSize = 1 << kEstimateTableBits;

// Entry i: bits 11..22 of rcpss(1 + i / 4096), as tools/reciprocal_table.cpp printed them.
extern const uint16_t kEstimateFractions[kEstimateTableSize];

// The estimate of 1/x by the table's rule, as float bits.
constexpr uint32_t tableReciprocalBits(uint32_t bits, const uint16_t* fractions) {
    constexpr int kFractionShift = 23 - kEstimateTableBits;
    const uint32_t sign = bits & 0x80000000u;
    const uint32_t exponent = bits >> 23 & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent == 0) return sign | 0x7F800000u;  // zero and subnormals: infinity
    if (exponent == 0xFF) return mantissa ? bits | 0x00400000u : sign;  // NaN quiet, 1/inf 0
    // 1 <= x < 2 gives an exponent of 126, so 2^e x gives 253 - e.
    const int resultExponent = 253 - int(exponent);
    if (resultExponent <= 0) return sign;  // below the normals: flushed
    return sign | uint32_t(resultExponent) << 23 |
           uint32_t(fractions[mantissa >> kFractionShift]) << kFractionShift;
}

inline float tableReciprocal(float x) {
    return std::bit_cast<float>(
        tableReciprocalBits(std::bit_cast<uint32_t>(x), kEstimateFractions));
}

// _mm_rcp_ss: lane 0 replaced by the estimate of its reciprocal, lanes 1..3 kept.
inline __m128 reciprocalEstimateSs(__m128 v) {
#ifdef QUINTARRA_RCP_TABLE
    return _mm_move_ss(v, _mm_set_ss(tableReciprocal(_mm_cvtss_f32(v))));
#else
    return _mm_rcp_ss(v);
#endif
}

// The estimate of 1/x that the frames use.
inline float reciprocalEstimate(float x) {
    return _mm_cvtss_f32(reciprocalEstimateSs(_mm_set_ss(x)));
}

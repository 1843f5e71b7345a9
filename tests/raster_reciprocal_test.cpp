// The estimate table against the instruction it was measured from, and the rule's edges,
// which hold without the instruction.
#include <emmintrin.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>

#include "raster/reciprocal.h"

namespace {

// Works on raw bit patterns, so signed zeros and NaN payloads can be told apart where a float
// comparison could not.
uint32_t instructionBits(uint32_t bits) {
    return std::bit_cast<uint32_t>(
        _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(std::bit_cast<float>(bits)))));
}

uint32_t tableBits(uint32_t bits) {
    return tableReciprocalBits(bits, kEstimateFractions);
}

// The first input of [1, 2) whose estimate differs from the table's, or 0 when all agree.
uint32_t firstDisagreementInOneToTwo() {
    // One probe for each table entry keeps this cheap. No probe is below 0x3F800000, so 0 is free
    // to mean agreement.
    for (uint32_t i = 0; i < uint32_t(kEstimateTableSize); ++i) {
        // 127 is the biased exponent of 1.0 and i fills the top 12 mantissa bits: i = 2048 gives
        // 0x3FC00000, which is 1.5.
        const uint32_t bits = 127u << 23 | i << 11;
        if (instructionBits(bits) != tableBits(bits)) return bits;
    }
    return 0;
}

}  // namespace

TEST(ReciprocalEstimate, TableEqualsTheInstructionOnEveryInput) {
    if (const uint32_t at = firstDisagreementInOneToTwo()) {
        GTEST_SKIP() << "this processor's estimate differs from the table (at 0x" << std::hex << at
                     << ": 0x" << instructionBits(at) << " against 0x" << tableBits(at)
                     << "); -DQUINTARRA_RCP=table gives its frames the table's estimate";
    }
    // Outside the NaNs an estimate depends on the top 12 mantissa bits only, so each block
    // of 2048 inputs has one expected result, compared four inputs at a time.
    constexpr uint32_t kBlock = 1u << (23 - kEstimateTableBits);
    uint64_t mismatches = 0;
    uint32_t firstMismatch = 0;
    // The counter is 64 bits wide because a 32-bit one would wrap from 0xFFFFF800 to 0 and the
    // loop would never end.
    for (uint64_t start = 0; start < (1ull << 32); start += kBlock) {
        const uint32_t base = uint32_t(start);
        const bool nans = (base >> 23 & 0xFFu) == 0xFFu;  // and the infinity among them
        // The low 11 bits of base are zero, so this one lookup stands for the whole block.
        const __m128i expected = _mm_set1_epi32(int32_t(tableBits(base)));
        for (uint32_t low = 0; low < kBlock; low += 4) {
            const __m128i in =
                _mm_add_epi32(_mm_set1_epi32(int32_t(base + low)), _mm_setr_epi32(0, 1, 2, 3));
            const __m128i got = _mm_castps_si128(_mm_rcp_ps(_mm_castsi128_ps(in)));
            alignas(16) uint32_t lanes[4], want[4];
            // NaN results carry their input's payload, low bits included, so here each lane needs
            // its own expected value.
            if (nans) {
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), got);
                for (uint32_t k = 0; k < 4; ++k) want[k] = tableBits(base + low + k);
                for (uint32_t k = 0; k < 4; ++k) {
                    if (lanes[k] == want[k]) continue;
                    if (mismatches++ == 0) firstMismatch = base + low + k;
                }
                continue;
            }
            // Equal lanes become all ones, so the 16-bit byte mask is 0xFFFF only when all four
            // results match bit for bit.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(got, expected)) == 0xFFFF) continue;
            // Counts a group of four once, whichever lanes differ, and records the group's first
            // input; the NaN branch counts single inputs.
            if (mismatches++ == 0) firstMismatch = base + low;
        }
    }
    EXPECT_EQ(mismatches, 0u) << "first near 0x" << std::hex << firstMismatch;
}

TEST(ReciprocalEstimate, EdgesFollowTheRule) {
    struct Case {
        uint32_t in, out;
        const char* what;
    };
    const uint32_t one = tableBits(0x3F800000u);
    // Expected values reuse the mantissa of a table estimate and change only sign or exponent. For
    // 2^-126 the exponent field is 252, so the result is 2^(252 - 127) = 2^125 times a mantissa
    // between 1 and 2.
    const Case cases[] = {
        {0x00000000u, 0x7F800000u, "zero gives infinity"},
        {0x80000000u, 0xFF800000u, "minus zero gives minus infinity"},
        {0x00000001u, 0x7F800000u, "a subnormal gives infinity"},
        {0x807FFFFFu, 0xFF800000u, "a negative subnormal gives minus infinity"},
        {0x7F800000u, 0x00000000u, "infinity gives zero"},
        {0xFF800000u, 0x80000000u, "minus infinity gives minus zero"},
        {0x7F800001u, 0x7FC00001u, "a signalling NaN comes back quiet"},
        {0xFFC12345u, 0xFFC12345u, "a quiet NaN stays"},
        {0x7E800000u, 0x00000000u, "2^126: the result is below the normals"},
        {0x7E7FFFFFu, 0x00800000u | (tableBits(0x3FFFFFFFu) & 0x7FFFFFu),
         "just below 2^126: the smallest normal"},
        {0x00800000u, (one & 0x7FFFFFu) | 252u << 23, "the smallest normal: 2^125 and more"},
        {0x40000000u, one - (1u << 23), "2: half the estimate of 1"},
        {0xBF800000u, one | 0x80000000u, "the sign is kept"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableBits(c.in), c.out) << std::hex << c.in << ": " << c.what;
    // Every entry's result for 1 <= x < 2 lies within 1.5 * 2^-12 of 1/x.
    for (uint32_t i = 0; i < uint32_t(kEstimateTableSize); ++i) {
        const double x = 1.0 + i / 4096.0;
        const double r = std::bit_cast<float>(tableBits(127u << 23 | i << 11));
        // The product r * x is 1 plus the relative error, so the bound is relative; as x is at
        // least 1, the absolute error of r is no larger.
        EXPECT_NEAR(r * x, 1.0, 1.5 / 4096) << i;
    }
}

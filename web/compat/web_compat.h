// Included ahead of every source of the web build (-include): what the WebAssembly
// toolchain lacks or does slowly, given the meaning the native build has.
#pragma once

#include <emmintrin.h>
#include <stdint.h>
#include <wasm_simd128.h>

#ifdef __cplusplus
#include <bit>

// libc++ 13 has <bit> without std::bit_cast; the compiler's builtin is the same thing.
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif

// The float-to-integer conversions of the SSE2 headers convert one lane at a time through
// lrint(). These do it in SIMD128: a rounding (to nearest, ties to even, as the processor's
// default) or a truncation, the saturating conversion, and then x86's answer for what does
// not fit: 0x80000000 for NaN and for anything at or beyond 2^31. Below -2^31 the
// saturation already gives 0x80000000.

// Lanes that are NaN or at least 2^31 set to 0x80000000.
static inline v128_t quintarraOutOfRangeF32(v128_t value, v128_t converted) {
    const v128_t fits = wasm_f32x4_lt(value, wasm_f32x4_splat(2147483648.0f));
    return wasm_v128_bitselect(converted, wasm_i32x4_splat(INT32_MIN), fits);
}

static inline v128_t quintarraOutOfRangeF64(v128_t value, v128_t converted) {
    const v128_t fits = wasm_f64x2_lt(value, wasm_f64x2_splat(2147483648.0));
    // The two 64-bit verdicts narrowed to the two low 32-bit lanes.
    const v128_t fitsLow = wasm_i32x4_shuffle(fits, wasm_i32x4_splat(-1), 0, 2, 4, 4);
    return wasm_v128_bitselect(converted, wasm_i32x4_splat(INT32_MIN), fitsLow);
}

static inline __m128i quintarraCvtpsEpi32(__m128 a) {
    const v128_t rounded = wasm_f32x4_nearest((v128_t)a);
    return (__m128i)quintarraOutOfRangeF32(rounded, wasm_i32x4_trunc_sat_f32x4(rounded));
}

// The scalar ones without a conversion instruction, which the toolchain guards with a
// branch and the engine with a trap check: adding 1.5 x 2^52 leaves the value rounded (to
// nearest, ties to even) in the low 32 bits of the sum, for anything below 2^51 in
// magnitude. What rounds outside 32 bits (the bounds are the halves where it starts to), or
// is not a number, gives 0x80000000 instead.
static inline int quintarraRoundedToInt32(double value) {
    const double sum = value + 6755399441055744.0;
    uint64_t bits;
    __builtin_memcpy(&bits, &sum, sizeof bits);
    const int fits = value >= -2147483648.5 && value < 2147483647.5;
    return fits ? (int)(uint32_t)bits : INT32_MIN;
}

static inline int quintarraCvtssSi32(__m128 a) {
    return quintarraRoundedToInt32(wasm_f32x4_extract_lane((v128_t)a, 0));
}

static inline __m128i quintarraCvtpdEpi32(__m128d a) {
    const v128_t rounded = wasm_f64x2_nearest((v128_t)a);
    return (__m128i)quintarraOutOfRangeF64(rounded, wasm_i32x4_trunc_sat_f64x2_zero(rounded));
}

static inline __m128i quintarraCvttpdEpi32(__m128d a) {
    return (__m128i)quintarraOutOfRangeF64((v128_t)a, wasm_i32x4_trunc_sat_f64x2_zero((v128_t)a));
}

static inline int quintarraCvtsdSi32(__m128d a) {
    return quintarraRoundedToInt32(wasm_f64x2_extract_lane((v128_t)a, 0));
}

#define _mm_cvtps_epi32 quintarraCvtpsEpi32
#define _mm_cvtss_si32 quintarraCvtssSi32
#define _mm_cvtpd_epi32 quintarraCvtpdEpi32
#define _mm_cvttpd_epi32 quintarraCvttpdEpi32
#define _mm_cvtsd_si32 quintarraCvtsdSi32

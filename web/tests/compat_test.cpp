// The web build's replacements (compat/) against what the processor answers: the float-to-
// integer conversions at their ties, their range edges and beyond, and the word fill at the
// lengths where its copying changes step. The tables hold x86's answers; built natively,
// this file checks the tables against the instructions themselves.
#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <vector>

namespace {

constexpr int32_t kNone = INT32_MIN;  // x86's answer for NaN and what does not fit
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

int failures = 0;

void expect(bool ok, const char* what, double value, int32_t got, int32_t wanted) {
    if (ok) return;
    ++failures;
    std::printf("%s(%.17g): %d, not %d\n", what, value, int(got), int(wanted));
}

struct DoubleCase {
    double value;
    int32_t rounded, truncated;
};

const DoubleCase kDoubles[] = {
    {0.5, 0, 0},
    {1.5, 2, 1},
    {2.5, 2, 2},
    {-0.5, 0, 0},
    {-1.5, -2, -1},
    {-2.5, -2, -2},
    {12344.5, 12344, 12344},
    {12345.5, 12346, 12345},
    {0.49999999999999994, 0, 0},
    {-0.0, 0, 0},
    {1e-310, 0, 0},
    {2147483647.0, 2147483647, 2147483647},
    {2147483647.49, 2147483647, 2147483647},
    {2147483647.5, kNone, 2147483647},
    {2147483648.0, kNone, kNone},
    {-2147483648.0, -2147483648, -2147483648},
    {-2147483648.5, -2147483648, -2147483648},
    {-2147483648.75, kNone, -2147483648},
    {-2147483649.0, kNone, kNone},
    // Beyond 32 bits with small low bits, which a fast rounding could take for in range.
    {4294967301.0, kNone, kNone},
    {-4294967291.0, kNone, kNone},
    {2251799813685248.5, kNone, kNone},
    {4503599627370497.0, kNone, kNone},
    {1e300, kNone, kNone},
    {-1e300, kNone, kNone},
    {kInfinity, kNone, kNone},
    {-kInfinity, kNone, kNone},
    {kNaN, kNone, kNone},
};

struct FloatCase {
    float value;
    int32_t rounded;
};

const FloatCase kFloats[] = {
    {0.5f, 0},
    {1.5f, 2},
    {-2.5f, -2},
    {4194304.5f, 4194304},
    {4194305.5f, 4194306},
    {2147483520.0f, 2147483520},  // the largest float below 2^31
    {2147483648.0f, kNone},
    {-2147483648.0f, -2147483648},
    {-2147483904.0f, kNone},  // the next float below -2^31
    {3e38f, kNone},
    {std::numeric_limits<float>::infinity(), kNone},
    {std::numeric_limits<float>::quiet_NaN(), kNone},
};

void checkDoubles() {
    for (const DoubleCase& c : kDoubles) {
        const int32_t scalar = _mm_cvtsd_si32(_mm_set_sd(c.value));
        expect(scalar == c.rounded, "cvtsd_si32", c.value, scalar, c.rounded);
        // Each lane on its own: the other lane holds a value that fits.
        for (int lane = 0; lane < 2; ++lane) {
            const __m128d pair = lane ? _mm_set_pd(c.value, 7.0) : _mm_set_pd(7.0, c.value);
            alignas(16) int32_t rounded[4], truncated[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(rounded), _mm_cvtpd_epi32(pair));
            _mm_store_si128(reinterpret_cast<__m128i*>(truncated), _mm_cvttpd_epi32(pair));
            expect(rounded[lane] == c.rounded && rounded[1 - lane] == 7 && rounded[2] == 0 &&
                       rounded[3] == 0,
                   "cvtpd_epi32", c.value, rounded[lane], c.rounded);
            expect(truncated[lane] == c.truncated && truncated[1 - lane] == 7 &&
                       truncated[2] == 0 && truncated[3] == 0,
                   "cvttpd_epi32", c.value, truncated[lane], c.truncated);
        }
    }
}

void checkFloats() {
    for (const FloatCase& c : kFloats) {
        const int32_t scalar = _mm_cvtss_si32(_mm_set_ss(c.value));
        expect(scalar == c.rounded, "cvtss_si32", c.value, scalar, c.rounded);
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes),
                        _mm_cvtps_epi32(_mm_setr_ps(c.value, -3.5f, c.value, 9.5f)));
        expect(lanes[0] == c.rounded && lanes[1] == -4 && lanes[2] == c.rounded && lanes[3] == 10,
               "cvtps_epi32", c.value, lanes[0], c.rounded);
    }
}

// Every length where the fill's seed, doubling and block copies begin or end, and a whole
// frame's, for a byte pattern and for words that are not, with guard words either side
// that must stay as they were.
void checkFill() {
    constexpr uint32_t kGuard = 0xA5A5A5A5u;
    const std::size_t lengths[] = {0,     1,     63,    64,    65,    127,   128,
                                   129,   8191,  8192,  16383, 16384, 16385, 32767,
                                   32768, 32769, 49152, 49153, 65537, 99999, 810000};
    const uint32_t words[] = {0u, 0x13880000u, 0x7F7F7F7Fu, 0xFFFFFFFFu, 0x00000001u};
    std::vector<uint32_t> buffer;
    for (std::size_t length : lengths) {
        for (uint32_t word : words) {
            buffer.assign(length + 3, kGuard);
            // One word in, so that the fill starts off its natural 16-byte alignment.
            std::wmemset(reinterpret_cast<wchar_t*>(buffer.data() + 1), wchar_t(word), length);
            std::size_t wrong = 0;
            for (std::size_t i = 1; i <= length; ++i) wrong += buffer[i] != word;
            const bool guarded = buffer[0] == kGuard && buffer[length + 1] == kGuard;
            if (wrong != 0 || !guarded) {
                ++failures;
                std::printf("wmemset(%zu words of %08x): %zu wrong, guards %s\n", length,
                            unsigned(word), wrong, guarded ? "kept" : "overwritten");
            }
        }
    }
}

}  // namespace

int main() {
    checkDoubles();
    checkFloats();
    checkFill();
    if (failures == 0) std::printf("compat: conversions and fill as the processor's\n");
    return failures == 0 ? 0 : 1;
}

// Two float stores from doubles side by side must each round on their own. GCC 12.2's SLP
// vectoriser merges them and loses the rounding, so this program, built with the project's
// compile options, fails when those options stop keeping it off.
#include <bit>
#include <cstdint>
#include <cstdio>

namespace {

[[gnu::noinline]] void storeRoundedPair(float* out, double a, double b) {
    out[0] = (float)a;
    out[1] = (float)b;
}

struct Case {
    double value;
    uint32_t bits;
};

}  // namespace

int main() {
    const Case cases[] = {
        {1.0 + 0x1p-24, 0x3F800000u},      // tie, to even below
        {1.0 + 3 * 0x1p-24, 0x3F800002u},  // tie, to even above
        {-(1.0 + 0x1p-23 + 0x1p-25), 0xBF800001u},
        {0.1, 0x3DCCCCCDu},
        {1e39, 0x7F800000u},
        {1e-46, 0x00000000u},
    };
    int failures = 0;
    for (const Case& first : cases) {
        for (const Case& second : cases) {
            volatile double a = first.value;
            volatile double b = second.value;
            float out[2];
            storeRoundedPair(out, a, b);
            const uint32_t got[2] = {std::bit_cast<uint32_t>(out[0]),
                                     std::bit_cast<uint32_t>(out[1])};
            if (got[0] != first.bits || got[1] != second.bits) {
                std::printf("stored %08x %08x for %a %a, want %08x %08x\n", got[0], got[1],
                            first.value, second.value, first.bits, second.bits);
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

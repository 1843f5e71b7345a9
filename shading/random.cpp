#include "shading/random.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

namespace {

struct Generator {
    // Zero at process start: the noise height map made at start-up runs from here.
    uint16_t state = 0;
};
Generator generator;

}  // namespace

int32_t randomInRange(int16_t lo, int16_t hi) {
    uint32_t s = (generator.state + 0x9248u) & 0xFFFFu;
    s = (s >> 3 | s << 13) & 0xFFFFu;
    generator.state = uint16_t(s);
    // The span is taken as unsigned 16 bits; only the high half of the 32-bit product
    // counts, so the result stays below hi.
    uint32_t span = uint16_t(hi - lo);
    return int16_t(uint16_t(lo + ((span * s) >> 16)));
}

void setRandomState(uint16_t s) {
    generator.state = s;
}
uint16_t randomState() {
    return generator.state;
}
void resetRandom() {
    generator = Generator{};
}
uint16_t timeStampSeed() {
#if defined(__x86_64__) || defined(__i386__)
    return uint16_t(__rdtsc());
#else
    // No time-stamp counter (WebAssembly): the low bits of a nanosecond clock vary as much.
    return uint16_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// The 16-bit pseudo-random generator behind random lights and the noise height map.
#pragma once

#include <cstdint>

// Advances the state (add 0x9248, rotate right by 3 within 16 bits) and returns
// lo + the high half of (hi - lo) * state, a value in lo .. hi - 1, sign-extended.
int32_t randomInRange(int16_t lo, int16_t hi);
// Sets the state directly (0 at process start).
void setRandomState(uint16_t state);
uint16_t randomState();
// The state back to its process-start 0.
void resetRandom();
// The low 16 bits of the processor's time-stamp counter, or of a nanosecond clock where
// there is none.
uint16_t timeStampSeed();

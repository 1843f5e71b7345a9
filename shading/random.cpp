#include "shading/random.h"

int32_t randomInRange(int16_t lo, int16_t) { return lo; }
void seedRandom() {}
void setRandomState(uint16_t) {}
uint16_t randomState() { return 0; }
uint16_t timeStampSeed() { return 0; }

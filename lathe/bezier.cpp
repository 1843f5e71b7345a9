#include "lathe/bezier.h"

namespace {
Float3 samples[kProfileSampleCount];
}

void markProfileChanged() {}
bool profileChanged() { return false; }
void sampleProfile() {}
const Float3* profileSamples() { return samples; }
uint32_t sampleCount() { return 0; }

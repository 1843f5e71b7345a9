// Sampling of the cubic Bezier profile, four samples at a time in floats.
#pragma once

#include <cstdint>

#include "scene/types.h"

constexpr int kProfileSampleCount = 20;

// Set before a panel redraw that must store the samples; sampleProfile() clears it.
void markProfileChanged();
bool profileChanged();

// Evaluates the curve at t = k/20, k = 1..20, plots each sample as a white dot in the
// panel, and stores the samples when the profile has changed.
void sampleProfile();

const Float3* profileSamples();
// 20 after a sampling with the mark set, 0 after one without.
uint32_t sampleCount();

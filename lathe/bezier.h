// Sampling of the cubic Bezier profile, four samples at a time in floats.
#pragma once

#include <array>

#include "scene/types.h"

constexpr int kProfileSampleCount = 20;

using ProfileSamples = std::array<Float3, kProfileSampleCount>;

// The curve through the four control points at t = k/20, k = 1..20, in order of
// increasing t: the start (t = 0) is not sampled, the last sample is the fourth point.
ProfileSamples sampleProfile(const std::array<Float3, 4>& controls);

// The three lights the light maps are built from.
#pragma once

#include <cstdint>

#include "scene/types.h"

// Colour quadruples are in pixel byte order: blue, green, red, and a fourth entry that
// nothing reads.
struct Light {
    Float3 direction;  // towards the light; unit after normaliseLightDirections()
    uint16_t diffuse[4];
    uint16_t ambient[4];
    uint16_t specular[4];
    uint16_t shininess;  // exactly 255 selects the exponent 64, anything else 8
};

constexpr int kLightCount = 3;

// The three records, for reading.
const Light* lights();
// Puts back the built-in start values (directions as stored, not normalised).
void resetLights();
// Replaces record `index` (0..2; other indices are ignored). For tools and tests that
// need a particular light set; the maps change only when rebuilt.
void setLight(int index, const Light& light);
// Seeds the generator with `seed`, then draws thirteen values per light, lights 0, 1, 2.
// The program passes timeStampSeed() unless the command line fixed the seeds.
void drawRandomLights(uint16_t seed);
// normalise() on the three directions in place.
void normaliseLightDirections();

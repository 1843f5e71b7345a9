// The two 512 x 512 light maps, indexed by a normal's x (column) and y (row).
#pragma once

#include <cstdint>

#include "raster/raster.h"
#include "scene/types.h"
#include "shading/lights.h"

// 0x00RRGGBB a light gives at intensity 0..1 (ambient + I diffuse + I^8 or I^64 specular,
// scaled so that I = 1 gives the specular colour).
uint32_t lightColour(const Light& light, double intensity);

// Rewrites every texel from the three lights (directions must be normalised).
void buildDiffuseMap();    // top byte 0
void buildHighlightMap();  // top byte 0xFF

const uint32_t* diffuseMap();
const uint32_t* highlightMap();
// Both maps all zero, as at process start (for tests and repeated runs in one process).
void resetLightMaps();

// u = round(255 n.x + 255), v = round(255 n.y + 255), ties to even; 0..510 for a unit or
// zero normal. Values are clamped into 0..511 so that no read leaves the map, whatever
// the normal (a NaN component gives 0).
TexCoord mapCoordFromNormal(Float3 n);

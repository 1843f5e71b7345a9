// Texture coordinates derived from the prepared vertex positions.
#pragma once

#include "scene/mesh.h"

// Writes texCoords for every vertex: planar (256 x + 256, 256 y + 256) or spherical
// (longitude and elevation), rounded to nearest even. Planar values reach 512, one past
// the map's edge; the drawers deal with that.
void computeTexCoords(Mesh& m, bool spherical);
void computeTexCoords(ModelStore& m, bool spherical);
// The same on the shown store.
void computeTexCoords(bool spherical);

// One vertex's coordinates, for tests and tools.
TexCoord planarTexCoord(Float3 p);
TexCoord sphericalTexCoord(Float3 p);

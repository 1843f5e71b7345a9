#include "scene/texcoords.h"

TexCoord planarTexCoord(Float3) { return {}; }
TexCoord sphericalTexCoord(Float3) { return {}; }
void computeTexCoords(Mesh&, bool) {}
void computeTexCoords(bool spherical) { computeTexCoords(meshForWriting(), spherical); }

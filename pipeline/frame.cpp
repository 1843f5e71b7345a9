#include "pipeline/frame.h"

#include "scene/mesh.h"

namespace {
Float3 rotatedVertexStore[kMaxVertices];
Float3 rotatedNormalStore[kMaxVertices];
}  // namespace

void renderFrame(const ViewSettings&) {}
const Float3* rotatedVertices() { return rotatedVertexStore; }
const Float3* rotatedNormals() { return rotatedNormalStore; }
int16_t roundToShort(double) { return 0; }
void clearFrameBuffers(const ViewSettings&) {}

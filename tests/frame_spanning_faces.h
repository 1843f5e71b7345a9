// Faces whose corners project past every edge of the frame, for the tests that draw a frame
// in pieces (bands, workspaces) and compare it with the whole frame.
#pragma once

#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/texcoords.h"

namespace fixture {

// Three corners that project past every edge of the frame at the start zoom (frame 0
// leaves them unturned), as a triangle in three corner orders, whose first edges are lines
// down, across and up the frame; `withFacePastVertices` adds a face with an index past the
// vertices.
inline void loadFrameSpanningFaces(bool withFacePastVertices) {
    Mesh& m = meshForWriting();
    m.vertices[0] = {-2.0f, -1.5f, 0.0f};
    m.vertices[1] = {2.0f, -1.0f, 0.1f};
    m.vertices[2] = {0.0f, 1.5f, -0.1f};
    m.vertices[3] = {0.5f, 0.2f, 0.0f};
    m.vertexCount = 4;
    m.faces[0] = {0, 1, 2};
    m.faces[1] = {2, 0, 1};
    m.faces[2] = {1, 2, 3};
    m.faces[3] = {0, 3, 9};
    m.faceCount = withFacePastVertices ? 4 : 3;
    writeVertexEndWord(m);
    writeFaceEndWord(m);
    showStore(ShownStore::Fixed);
    prepareMesh();
    computeTexCoords(false);
}

}  // namespace fixture

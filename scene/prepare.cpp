#include "scene/prepare.h"

void centreAndScale(Float3*, int) {}
void computeFaceNormals(Mesh&) {}
void computeVertexNormals(Mesh&) {}
void prepareMesh(Mesh& m) {
    centreAndScale(m.vertices, m.vertexCount);
    computeFaceNormals(m);
    computeVertexNormals(m);
}
void prepareMesh() { prepareMesh(meshForWriting()); }

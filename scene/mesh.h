// The one mesh store and the two built-in shapes.
//
// Every object source (the model file, the built-in shape, the tetrahedron, the lathe)
// writes its vertices and faces here; preparation fills the normals and texture
// coordinates in place; the frame pipeline reads it every frame.
#pragma once

#include <cstdint>

#include "scene/types.h"

constexpr int kMaxVertices = 8333;
constexpr int kMaxFaces = 8333;

// Entries below the counts are valid; nothing past them is read. Every face index is
// below vertexCount. After a loader runs, the derived arrays are stale until
// prepareMesh() and computeTexCoords() have run.
struct Mesh {
    Float3 vertices[kMaxVertices + 1];  // + room for the end word
    Face faces[kMaxFaces + 1];          // + room for the end word
    Float3 faceNormals[kMaxFaces];
    Float3 vertexNormals[kMaxVertices];
    TexCoord texCoords[kMaxVertices];
    uint16_t vertexCount;
    uint16_t faceCount;
};

// The store, for reading.
const Mesh& mesh();
// The store, for the loaders and the preparation steps that rewrite it.
Mesh& meshForWriting();
// Every entry and both counts back to zero, as at process start (for tests and repeated
// runs in one process).
void resetMesh();

// Writes the all-ones end word directly after the last vertex / the last face.
void writeVertexEndWord(Mesh& m);
void writeFaceEndWord(Mesh& m);

// The built-in shape: 76 vertices (integer units, 50..380 in x, 100..350 in y,
// -125..150 in z) and 108 faces, each table followed by an all-ones 32-bit word.
struct ShortVertex {
    int16_t x, y, z;
};
constexpr int kBuiltInVertexCount = 76;
constexpr int kBuiltInFaceCount = 108;
extern const ShortVertex builtInShapeVertices[kBuiltInVertexCount + 1];
extern const Face builtInShapeFaces[kBuiltInFaceCount + 1];

// Fills the store with the built-in shape: 76 vertices, 108 faces, unprepared.
void loadBuiltInShape();
// Fills the store with the tetrahedron: 4 vertices and 4 faces, already within -1..1.
void loadTetrahedron();
